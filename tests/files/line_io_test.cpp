#include "files/line_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "journal/error.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

TEST(LineIo, EveryLineEndIsRecognised) {
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines("a\n\rb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines(std::string("ab\r\ncd\0ef\r\ngh", 14)), (Lines{"ab", "cd"}));
}

TEST(LineIo, WritesCrLfAfterEveryLineAndReadsItBack) {
  test::TempDir dir;
  const fs::path file = dir / "x.mes";
  WriteLines(file, {"1", "\xC0R"});
  EXPECT_EQ(ReadFileBytes(file), "1\r\n\xC0R\r\n");
  EXPECT_EQ(ReadLines(file), (Lines{"1", "\xC0R"}));
}

TEST(LineIo, FailedWriteKeepsThePreviousFileAndNamesIt) {
  test::TempDir dir;
  const fs::path file = dir / "no-such-folder" / "x.mes";
  try {
    WriteLines(file, {"1"});
    FAIL() << "no error";
  } catch (const ErrorReport& e) {
    EXPECT_NE(e.Text().find("x.mes"), std::string::npos);
  }
  // Replacing leaves no temporary file behind and keeps the mode.
  const fs::path kept = dir / "kept.mes";
  WriteLines(kept, {"old"});
  ::chmod(kept.c_str(), 0640);
  WriteLines(kept, {"new"});
  EXPECT_EQ(ReadLines(kept), Lines{"new"});
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(LineIo, WritingThroughALinkReplacesTheFileItNames) {
  test::TempDir dir;
  WriteLines(dir / "real.mes", {"old"});
  fs::create_symlink(dir / "real.mes", dir / "link.mes");
  WriteLines(dir / "link.mes", {"new"});
  EXPECT_TRUE(fs::is_symlink(dir / "link.mes"));
  EXPECT_EQ(ReadLines(dir / "real.mes"), Lines{"new"});
}

TEST(LineIo, ReadingAMissingFileIsAnErrorReport) {
  test::TempDir dir;
  EXPECT_THROW(ReadLines(dir / "none.mes"), ErrorReport);
}

TEST(LineIo, AProducerThatFailsHalfWayLeavesThePreviousFile) {
  test::TempDir dir;
  const fs::path file = dir / "archive.mes";
  WriteLines(file, {"old"});
  // More than one block has reached the temporary file when it fails.
  EXPECT_THROW(WriteFileSafely(file,
                               [](ByteOutput& out) {
                                 for (int i = 0; i < 100000; ++i)
                                   out.AppendLine(std::string(40, 'x'));
                                 throw ErrorReport("stop");
                               }),
               ErrorReport);
  EXPECT_EQ(ReadLines(file), Lines{"old"});
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace journex
