// The largest inputs the program reads, and what happens beyond them.
#include "files/input_limits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "support/file_text.hpp"
#include "support/input_limit_files.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

using test::ErrorOf;
using test::MakeSparseFile;

TEST(InputLimits, JournalFileBeyondTheLimitIsRefusedBeforeReading) {
  test::TempDir dir;
  const fs::path big = dir / "big.mes";
  // One byte past the limit is the smallest size that must be refused, so an off-by-one in the
  // comparison shows up here.
  MakeSparseFile(big, kMaxJournalFileBytes + 1);
  JournalTable journal = MakeStartupJournalTable();
  JournalTable report = MakeStartupJournalTable();
  const std::string error = ErrorOf([&] { OpenJournalFile(big, journal, report); });
  EXPECT_NE(error.find(PathText(big)), std::string::npos) << ToUtf8(error);
  EXPECT_NE(error.find(Decimal(kMaxJournalFileBytes)), std::string::npos) << ToUtf8(error);
  EXPECT_TRUE(IsJournalEmpty(journal));  // Open emptied both tables first
}

TEST(InputLimits, FileOfMoreLinesThanTheLimitIsRefusedByEveryReader) {
  test::TempDir dir;
  // A journal file whose count line asks for every line that follows: one
  // row per line would take many times the file's size.
  const fs::path many = dir / "many.mes";
  WriteFileSafely(many, [](ByteOutput& out) {
    out.AppendLine(Decimal(kMaxFileLines));
    // Six fields, each closed by R, with the first R as the ninth character: the line passes as an
    // event line, so opening the file fails over its line count and not as a file that is no
    // journal.
    out.AppendLine("01.03.07R10:00:00RARBRCRDR");
    // With the two lines above, the file holds kMaxFileLines + 2 lines.
    for (std::size_t i = 0; i < kMaxFileLines; ++i)
      out.AppendLineEnd();
  });
  const std::function<void()> readers[] = {
      [&] { ReadLines(many); },
      [&] {
        JournalTable opened = MakeStartupJournalTable();
        JournalTable report = MakeStartupJournalTable();
        try {
          OpenJournalFile(many, opened, report);
        } catch (const ErrorReport&) {
          EXPECT_TRUE(IsJournalEmpty(opened));  // nothing of the file is kept
          // Rethrown so that ErrorOf still gets the message; the table is checked here because it
          // is local to this reader.
          throw;
        }
      },
  };
  for (const auto& reader : readers) {
    const std::string error = ErrorOf(reader);
    EXPECT_NE(error.find(PathText(many)), std::string::npos) << ToUtf8(error);
    EXPECT_NE(error.find(Decimal(kMaxFileLines)), std::string::npos) << ToUtf8(error);
  }
}

// The line limit holds only if the count agrees with the split for each kind of line end, mixed
// and doubled ones included.
TEST(InputLimits, LinesAreCountedAsTheyAreSplit) {
  for (const char* bytes :
       {"", "a", "a\r\n", "a\r\nb", "\r\r\n\n", "\n\r", "a\rb\nc\r\n", "R\r\n\r\n\r"}) {
    EXPECT_EQ(CountLines(bytes), SplitLines(bytes).size()) << '"' << bytes << '"';
  }
  // The length 8 is given because a string built from the bare literal would end at the NUL, as
  // "a\nb".
  const std::string with_nul("a\nb\0c\nd\n", 8);
  EXPECT_EQ(CountLines(with_nul), SplitLines(with_nul).size());
}

TEST(InputLimits, ReadingAnEndlessStreamStopsAtTheLimit) {
  // The device reports no useful size and never ends, so only a check on the bytes read so far can
  // stop this.
  const std::string error = ErrorOf([] { ReadFileBytes("/dev/zero", 1000); });
  EXPECT_NE(error.find("/dev/zero"), std::string::npos) << ToUtf8(error);
}

}  // namespace
}  // namespace journex
