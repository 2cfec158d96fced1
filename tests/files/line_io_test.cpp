/*
 * Checks how text is cut into lines and how files of lines are written, replaced and read back.
 * Hand-written results pin down SplitLines; the line views are then compared with it, and the
 * lists made from line starts are compared with the views, so an error is best looked for in that
 * order. Tests that touch the disk work in a temporary folder of their own and judge a write by
 * what is left there: the content, the number of entries, the permissions or the link.
 */
#include "files/line_io.hpp"

#include <gtest/gtest.h>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/report.hpp"
#include "support/line_lists.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {
using test::SplitLineViews;


namespace fs = std::filesystem;

TEST(LineIo, EveryLineEndIsRecognised) {
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  // Only "\r\n" in that order is a single line end. "\n\r" is two, so an empty line stands between
  // a and b.
  EXPECT_EQ(SplitLines("a\n\rb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(SplitLines(""), Lines{});
  // The explicit length carries the NUL after cd into the string, where a plain literal would
  // stop. Splitting ends at that NUL: cd still counts as a line though no line end follows it, and
  // ef and gh are dropped.
  EXPECT_EQ(SplitLines(std::string("ab\r\ncd\0ef\r\ngh", 14)), (Lines{"ab", "cd"}));
}

TEST(LineIo, LineViewsAreTheLinesTheCursorGives) {
  std::vector<std::string> texts = {"a\r\nb\rc\nd",
                                    "a\r\n\r\nb\r\n",
                                    "a\n\rb",
                                    "",
                                    "\n\n",
                                    "ab\r",
                                    std::string("ab\r\ncd\0ef", 9),
                                    std::string("\0ab", 3),
                                    std::string("ab\r\0", 4)};
  // Line ends and NULs on either side of where the scanner's blocks meet.
  for (std::size_t at : {62, 63, 64, 65, 127, 128, 198}) {
    // The largest position is 198, so the pair at 198 and 199 just fits into 200 bytes. With at =
    // 63 the "\r" is the last byte before offset 64 and its "\n" the first one after it, which
    // must still be read as one line end.
    std::string text(200, 'x');
    text[at] = '\r';
    text[at + 1] = '\n';
    texts.push_back(text);
    // Overwriting only the "\n" leaves a lone "\r" at the same position, which must end the line
    // by itself.
    text[at + 1] = 'y';
    texts.push_back(text);
    // The NUL takes the place of that "\r", so the text now ends after its first at bytes.
    text[at] = '\0';
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    Lines views;
    for (std::string_view line : SplitLineViews(text))
      views.emplace_back(line);
    EXPECT_EQ(views, SplitLines(text)) << "text of " << text.size() << " bytes";
  }
}

TEST(LineIo, WritesCrLfAfterEveryLineAndReadsItBack) {
  test::TempDir dir;
  const fs::path file = dir / "x.mes";
  WriteLines(file, {"1", "\xC0R"});
  // The raw bytes are compared because ReadLines accepts other line ends too and would not notice
  // a wrong one. The byte C0 followed by R is not valid UTF-8, so this also shows that the content
  // is not converted on its way.
  EXPECT_EQ(ReadFileBytes(file), "1\r\n\xC0R\r\n");
  EXPECT_EQ(ReadLines(file), (Lines{"1", "\xC0R"}));
}

TEST(LineIo, FailedWriteKeepsThePreviousFileAndNamesIt) {
  test::TempDir dir;
  // The folder is not created, so the write has no place to put a file and must fail.
  const fs::path file = dir / "no-such-folder" / "x.mes";
  try {
    WriteLines(file, {"1"});
    FAIL() << "no error";
  } catch (const ErrorReport& e) {
    EXPECT_NE(e.Text().find("x.mes"), std::string::npos);
  }
  // Replacing leaves no temporary file behind.
  const fs::path kept = dir / "kept.mes";
  WriteLines(kept, {"old"});
  WriteLines(kept, {"new"});
  EXPECT_EQ(ReadLines(kept), Lines{"new"});
  // A count of one covers both halves of the test: the two writes of kept.mes left nothing beside
  // it, and the failed write did not create its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

#ifndef _WIN32
TEST(LineIo, ReplacingKeepsTheFilesPermissions) {
  test::TempDir dir;
  const fs::path kept = dir / "kept.mes";
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  WriteLines(kept, {"old"});
  fs::permissions(kept, mode);
  WriteLines(kept, {"new"});
  EXPECT_EQ(ReadLines(kept), Lines{"new"});
  // A replacement that is a new file starts with permissions of its own, so the old ones have to
  // be carried over to it. The mask limits the comparison to the read, write and execute bits.
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, mode);
}
#endif

#ifndef _WIN32
TEST(LineIo, WritingThroughALinkReplacesTheFileItNames) {
  test::TempDir dir;
  WriteLines(dir / "real.mes", {"old"});
  fs::create_symlink(dir / "real.mes", dir / "link.mes");
  WriteLines(dir / "link.mes", {"new"});
  // Renaming a new file over the link would put an ordinary file in its place and leave real.mes
  // with the old line. The link has to be followed before anything is replaced.
  EXPECT_TRUE(fs::is_symlink(dir / "link.mes"));
  EXPECT_EQ(ReadLines(dir / "real.mes"), Lines{"new"});
}
#endif

TEST(LineIo, ReadingAMissingFileIsAnErrorReport) {
  test::TempDir dir;
  EXPECT_THROW(ReadLines(dir / "none.mes"), ErrorReport);
}

TEST(LineIo, CyrillicNamesAreWrittenReadAndNamedAsGiven) {
  test::TempDir dir;
  const fs::path folder = dir.path() / PathFromUtf8("архив");
  fs::create_directory(folder);
  const fs::path file = folder / PathFromUtf8("Журнал.mes");
  WriteLines(file, {"1", "\xC0R"});
  // The second write takes the path where a target already exists, so replacing is tried with a
  // Cyrillic name as well as creating.
  WriteLines(file, {"2", "\xC1R"});
  EXPECT_EQ(ReadLines(file), (Lines{"2", "\xC1R"}));
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(Utf8FromPath(entry.path().filename()));
  EXPECT_EQ(names, std::vector<std::string>{"Журнал.mes"});

  EXPECT_EQ(PathText(file.filename()), Ru("Журнал.mes"));
  EXPECT_EQ(ReportPathFor(file, true), folder / PathFromUtf8("Журнал.doc"));
  // A name that already ends in .doc would give itself as its report's name, and the report would
  // overwrite it; hence the added "-report".
  EXPECT_EQ(ReportPathFor(folder / PathFromUtf8("Отчет.doc"), true),
            folder / PathFromUtf8("Отчет-report.doc"));
  try {
    ReadLines(folder / PathFromUtf8("Нет такого.mes"));
    FAIL() << "no error";
  } catch (const ErrorReport& e) {
    EXPECT_NE(e.Text().find(Ru("Нет такого.mes")), std::string::npos);
  }
}

TEST(LineIo, AProducerThatFailsHalfWayLeavesThePreviousFile) {
  test::TempDir dir;
  const fs::path file = dir / "archive.mes";
  WriteLines(file, {"old"});
  // More than one block has reached the temporary file when it fails.
  EXPECT_THROW(WriteFileSafely(file,
                               [](ByteOutput& out) {
                                 // The lines hold 40 characters each, so about 4 MB have been
                                 // handed over before the exception is thrown.
                                 for (int i = 0; i < 100000; ++i)
                                   out.AppendLine(std::string(40, 'x'));
                                 throw ErrorReport("stop");
                               }),
               ErrorReport);
  EXPECT_EQ(ReadLines(file), Lines{"old"});
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Lines listed by where they begin end where the next begins, less the
// line end: the same lines as the views, whatever ends them.
TEST(LineIo, LinesListedByTheirStartsAreTheViewsLines) {
  using namespace std::string_view_literals;
  // The sv suffix takes the length from the literal itself, so the NULs inside stay part of the
  // text.
  const std::string_view texts[] = {
      ""sv,
      "a"sv,
      "a\r\nb"sv,
      "a\rb\n"sv,
      "a\n\r"sv,
      "\r\n\r\n"sv,
      "ab\r\0cd"sv,
      "ab\0"sv,
      "\0ab"sv,
      "a\r\r\nb"sv,
      "x\n\n"sv,
      "\r"sv,
      "count\r\nAR\r\n"sv,
      "last\r\n\0\r\n"sv,
  };
  for (const std::string_view text : texts) {
    const LineViews views = SplitLineViews(text);
    const TextLines lines(text);
    // This has to stop the test on a difference, since the loop below indexes both lists up to the
    // size of one of them.
    ASSERT_EQ(lines.size(), views.size()) << ::testing::PrintToString(std::string(text));
    for (std::size_t i = 0; i < views.size(); ++i)
      EXPECT_EQ(lines[i], views[i]) << ::testing::PrintToString(std::string(text)) << " " << i;
  }

  // The same listed from a large file as it arrives, each of the texts
  // repeated to several megabytes (a NUL then ends it in the middle).
  test::TempDir dir;
  const fs::path path = dir / "large.mes";
  for (const std::string_view piece : texts) {
    // Appending an empty piece would never make the text longer, and the loop below would not end.
    if (piece.empty())
      continue;
    std::string text;
    while (text.size() < (std::size_t{5} << 20))
      text += piece;
    test::WriteFileText(path, text);
    ArrivingText arriving(path);
    // The comparison is only worth making while the text still counts as arriving; a file taken in
    // whole would not try the listing in parts. The piece "\r" alone gives 5,242,880 empty lines
    // here.
    ASSERT_FALSE(arriving.Whole());
    const TextLines lines(arriving);
    const LineViews views = SplitLineViews(text);
    ASSERT_EQ(lines.size(), views.size()) << ::testing::PrintToString(std::string(piece));
    for (std::size_t i = 0; i < views.size(); ++i)
      ASSERT_EQ(lines[i], views[i]) << ::testing::PrintToString(std::string(piece)) << " " << i;
  }
}

// A large file is read on a thread of its own up to the size it had when
// reading began; what was added meanwhile is read too, as a whole read
// would.
TEST(LineIo, ALargeFileArrivesWholeEvenWhenItGrows) {
  test::TempDir dir;
  const fs::path path = dir / "large.mes";
  std::string text;
  for (int i = 0; text.size() < (std::size_t{5} << 20); ++i)
    text += "line " + std::to_string(i) + "\r\n";
  test::WriteFileText(path, text);
  ArrivingText arriving(path);
  ASSERT_FALSE(arriving.Whole());
  // The expected size is the one found at opening, so it is compared before anything is appended.
  EXPECT_EQ(arriving.ExpectedSize(), text.size());
  {
    // Binary mode keeps the C library on Windows from turning the "\n" of "\r\n" into a second
    // "\r\n".
    std::FILE* file = OpenFile(path, "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("added\r\nno end", file);
    std::fclose(file);
  }
  // Taken while the text is still arriving and compared only at the end, to show that the shared
  // text is the one that gets filled.
  const std::shared_ptr<const LargeText> kept = arriving.Text();
  std::size_t known = 0;
  std::string_view lines = arriving.WholeLines();
  while (!arriving.Whole()) {
    // Whole lines only, and more of them at each call.
    EXPECT_EQ(lines.back(), '\n');
    EXPECT_GT(lines.size(), known);
    EXPECT_EQ(lines, std::string_view(text).substr(0, lines.size()));
    known = lines.size();
    // Passing the length already seen asks for more than that, which is what the check for growth
    // in the next round relies on. Once the text is whole, the last line comes too although it has
    // no line end.
    lines = arriving.WholeLines(known);
  }
  EXPECT_EQ(lines, text + "added\r\nno end");
  EXPECT_EQ(std::string_view(*kept), lines);
}

}  // namespace
}  // namespace journex
