#include "files/journal_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "support/file_text.hpp"
#include "support/line_lists.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {
using test::SplitLineViews;
using test::CheckJournalFile;
using test::SplitJournalLine;


// Fills the table from a text, whole or arriving; whether that ended with
// an error report.
template <class Text>
bool FillingFails(Text&& text, JournalTable& table) {
  try {
    FillJournalFromText(std::forward<Text>(text), table);
  } catch (const ErrorReport&) {
    return true;
  }
  return false;
}

const std::string kSample = "14.12.07R09:30:15R" + Ru("Взят") + "R" + Ru("раздел №1") + "R" +
                            Ru("по коду №5") + "R" + Ru("пульт") + "R";

TEST(JournalFile, BuildsCountLineAndOneLinePerRowInTableOrder) {
  JournalTable table;
  table.SetRowCount(3);
  test::SetRow(
      table, 1,
      {"junk", "14.12.07", "09:30:15", Ru("Взят"), Ru("раздел №1"), Ru("по коду №5"), Ru("пульт")});
  // Row 2 stays empty and is still written.
  EXPECT_EQ(test::JournalFileText(table), "2\r\n" + kSample + "\r\nRRRRRR\r\n");
  EXPECT_EQ(kSample.size(), 50u);
}

// Lines that lie one after another in a text are written from it in one
// piece, but only where CR LF stands between them: any other line end, a
// gap, or a line from elsewhere is written line by line with its CR LF.
TEST(JournalFile, LinesWrittenFromTheirTextEachEndWithCrLf) {
  using namespace std::string_view_literals;
  const std::string_view texts[] = {
      "aR\r\nbR\r\ncR"sv, "aR\nbR\rcR\r\n"sv, "aR\r\n\r\nbR\r\n"sv,
      "aR\n\rbR"sv,         "aR\r\r\nbR"sv,     "\r\n\r\n"sv,
  };
  const std::string elsewhere = "xR";
  for (const std::string_view text : texts) {
    LineViews lines = SplitLineViews(text);
    std::string expected;
    for (const std::string_view line : lines)
      expected += std::string(line) + "\r\n";
    ByteOutput out;
    AppendJournalLines(out, lines.size(), [&lines](std::size_t i) { return lines[i]; });
    EXPECT_EQ(out.Text(), expected) << ::testing::PrintToString(std::string(text));

    // A line from another text in the middle, and the lines backwards.
    lines.insert(lines.begin() + 1, elsewhere);
    std::string mixed;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
      mixed += std::string(*line) + "\r\n";
    ByteOutput backwards;
    AppendJournalLines(backwards, lines.size(),
                       [&lines](std::size_t i) { return lines[lines.size() - 1 - i]; });
    EXPECT_EQ(backwards.Text(), mixed) << ::testing::PrintToString(std::string(text));
  }

  // Two bytes between two lines that are not CR LF.
  const std::string_view gap = "aRXYbR";
  const std::string_view pair[] = {gap.substr(0, 2), gap.substr(4, 2)};
  ByteOutput out;
  AppendJournalLines(out, 2, [&pair](std::size_t i) { return pair[i]; });
  EXPECT_EQ(out.Text(), "aR\r\nbR\r\n");
}

TEST(JournalFile, AcceptanceTestLooksAtCharacterNineThenTwo) {
  EXPECT_TRUE(CheckJournalLine(kSample));
  EXPECT_TRUE(CheckJournalLine(" R!!!R" + Ru("ВОЗМОЖНА") + "R"));
  EXPECT_FALSE(CheckJournalLine("hello world"));
  EXPECT_FALSE(
      CheckJournalLine("05.04.07\xD0"
                       "09:30:15R"));  // Cyrillic Er is no separator
  EXPECT_THROW(CheckJournalLine(" R!!!R"), ErrorReport);
  // A line as the program writes one is accepted whatever its date cell.
  for (const char* written : {"9RRRRRR", "ABRRRRRR", "RRRRRR", "123RxRyRzRwRvR"})
    EXPECT_TRUE(CheckJournalLine(written)) << written;
  EXPECT_THROW(CheckJournalLine("ABRRRRR"), ErrorReport);
  EXPECT_FALSE(CheckJournalLine("hello worldRRRRRRR"));
  EXPECT_FALSE(CheckJournalLine("123RxRyRzRwRvRv"));
  // A file of fewer than two lines cannot be tested.
  EXPECT_THROW(CheckJournalFile(LineViews{"1"}), ErrorReport);
  EXPECT_THROW(CheckJournalText("1\r\n"), ErrorReport);
  EXPECT_TRUE(CheckJournalText("1\r\n" + kSample + "\r\n"));
}

TEST(JournalFile, SplitKeepsHoldersBetweenLines) {
  JournalFields fields;
  SplitJournalLine("1R2R3R4R5R6R7R8R9R", fields);
  EXPECT_EQ(fields, (JournalFields{"1", "2", "3", "4", "5", "6"}));
  SplitJournalLine("AR BRC", fields);
  EXPECT_EQ(fields, (JournalFields{"A", " B", "3", "4", "5", "6"}));
  SplitJournalLine("RRRRRR", fields);
  EXPECT_EQ(fields, JournalFields{});
}

TEST(JournalFile, RoundTripRegeneratesNumbers) {
  JournalTable table;
  table.SetRowCount(4);
  for (int r = 1; r <= 3; ++r) {
    test::SetRow(table, r,
                 {"   9", Decimal(r) + "0.01.07", "10:00:0" + Decimal(r), Ru("Снят"),
                  Ru("раздел №2 "), Ru("по коду №1"), ""});
  }
  JournalTable back = MakeStartupJournalTable();
  FillJournalFromText(std::make_shared<const LargeText>(test::JournalFileText(table)), back);
  ASSERT_EQ(back.RowCount(), 4);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(back.Cell(0, r), Decimal(r));
    for (int c = 1; c < kColumns; ++c)
      EXPECT_EQ(back.Cell(c, r), table.Cell(c, r));
  }
}

TEST(JournalFile, CountLines) {
  EXPECT_EQ(ReadCountLine("42"), 42);
  EXPECT_EQ(ReadCountLine("-3"), -3);
  EXPECT_EQ(ReadCountLine("+7"), 7);
  for (const char* bad : {"", "x", "4 ", " 4", "1e3", "-", "99999999999", "0x10"}) {
    EXPECT_THROW(ReadCountLine(bad), ErrorReport) << '"' << bad << '"';
  }
}

TEST(JournalFile, CountOfZeroOrLessGivesAnEmptyJournal) {
  for (const char* count : {"0", "-2"}) {
    JournalTable table = MakeStartupJournalTable();
    test::FillFromLines({count, kSample}, table);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_TRUE(IsJournalEmpty(table));
  }
}

TEST(JournalFile, CountBeyondTheLinesFillsWhatIsThereThenFails) {
  JournalTable table;
  EXPECT_THROW(test::FillFromLines({"2000000000", kSample, "RRRRRR"}, table), ErrorReport);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.Cell(kDateColumn, 1), "14.12.07");
  EXPECT_EQ(table.Cell(0, 2), "2");
}

TEST(JournalFile, LinesAfterTheCountAreIgnored) {
  JournalTable table;
  test::FillFromLines({"1", kSample, "junk"}, table);
  EXPECT_EQ(table.RowCount(), 2);
}

TEST(JournalFile, EveryShapeOfEventLineFillsItsRow) {
  const std::string long_cell(70000, 'x');  // too long for a compact row
  const std::string wide_cell(300, 'w');    // too long for the shortest rows
  const std::string marker =
      " R!!!R" + Ru("ВОЗМОЖНА") + "R" + Ru("ПОТЕРЯ СОБЫТИЙ") + "R" + Ru("ЗА ПЕРИОД") + "R1-2R";
  struct Row {
    std::string line;
    TableRow cells;  // column 0: the row number
  };
  const Row rows[] = {
      {kSample,
       {"1", "14.12.07", "09:30:15", Ru("Взят"), Ru("раздел №1"), Ru("по коду №5"), Ru("пульт")}},
      // Fields 3 to 6 carry over from the line before.
      {"AR BRC", {"2", "A", " B", Ru("Взят"), Ru("раздел №1"), Ru("по коду №5"), Ru("пульт")}},
      {"1R2R3R4R5R6R7R8R9R", {"3", "1", "2", "3", "4", "5", "6"}},
      {"aRbRcRdReRfRtrailing", {"4", "a", "b", "c", "d", "e", "f"}},
      {"RRRRRR", {"5", "", "", "", "", "", ""}},
      {"01.01.07R00:00:00R" + long_cell + "RRRRR",
       {"6", "01.01.07", "00:00:00", long_cell, "", "", ""}},
      {"gR", {"7", "g", "00:00:00", long_cell, "", "", ""}},
      {marker, {"8", " ", "!!!", Ru("ВОЗМОЖНА"), Ru("ПОТЕРЯ СОБЫТИЙ"), Ru("ЗА ПЕРИОД"), "1-2"}},
      {kSample,
       {"9", "14.12.07", "09:30:15", Ru("Взят"), Ru("раздел №1"), Ru("по коду №5"), Ru("пульт")}},
      {"01.01.07R00:00:00R" + wide_cell + "RaRbRcR",
       {"10", "01.01.07", "00:00:00", wide_cell, "a", "b", "c"}},
      {"hR", {"11", "h", "00:00:00", wide_cell, "a", "b", "c"}},
  };
  constexpr int kRows = static_cast<int>(std::size(rows));
  Lines lines = {std::to_string(kRows)};
  for (const Row& row : rows)
    lines.push_back(row.line);
  JournalTable from_text;
  test::FillFromLines(lines, from_text);
  ASSERT_EQ(from_text.RowCount(), kRows + 1);
  EXPECT_EQ(test::RowOf(from_text, 0), JournalHeader());
  for (int r = 1; r <= kRows; ++r)
    EXPECT_TRUE(test::RowOf(from_text, r) == rows[r - 1].cells) << r;
  EXPECT_EQ(from_text.EventLine(4), "aRbRcRdReRfR");

  // Rows copied into another table stay readable after the first lets go,
  // and after the copy is given another text to point into.
  JournalTable copy;
  copy.SetRowCount(kRows + 1);
  for (int r = 1; r <= kRows; ++r)
    copy.CopyData(from_text, r, r);
  const std::string expected = test::JournalFileText(from_text);
  ClearJournalTable(from_text);
  from_text.SetCell(kDateColumn, 1, "x");
  EXPECT_EQ(test::JournalFileText(copy), expected);
  copy.KeepText(std::make_shared<const LargeText>("other"));
  EXPECT_EQ(test::JournalFileText(copy), expected);
  copy.CopyData(kRows - 1, 1);
  copy.SetCell(kSourceColumn, kRows, "d");
  EXPECT_EQ(copy.EventLine(1), "01.01.07R00:00:00R" + wide_cell + "RaRbRcR");
  EXPECT_EQ(copy.Cell(kSourceColumn, kRows), "d");
}

TEST(JournalFile, EveryLineEndAndTheFirstNulEndLines) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool fails;                       // fewer event lines than counted
    std::vector<std::string> events;  // the event lines of rows 1 on
  };
  const Case cases[] = {
      {"2\r\naRbRcRdReRfR\r\ngRhRiRjRkRlR\r\n", false, {"aRbRcRdReRfR", "gRhRiRjRkRlR"}},
      // Lone LF, lone CR, no last end.
      {"2\naRbRcRdReRfR\rgRhRiRjRkRlR", false, {"aRbRcRdReRfR", "gRhRiRjRkRlR"}},
      // LF CR: an empty line between.
      {"3\n\raRbR\n", true, {"RRRRRR", "aRbRRRRR"}},
      // The text ends at the NUL: the cut line keeps fields 2 to 6 of the
      // line before.
      {"2\r\naRbRcRdReRfR\r\ngRh\0RiRjRkRlR\r\n"s, false, {"aRbRcRdReRfR", "gRbRcRdReRfR"}},
      {"2\r\naRbRcRdReRfR\r\n\0gRhR"s, true, {"aRbRcRdReRfR"}},
      {"2\r\n\0aRbR"s, true, {"RRRRRR"}},
      {"2\r\n", true, {"RRRRRR"}},
      {"0\r\naRbR", false, {"RRRRRR"}},
  };
  for (const Case& c : cases) {
    JournalTable table = MakeStartupJournalTable();
    EXPECT_EQ(FillingFails(std::make_shared<const LargeText>(c.text), table), c.fails) << c.text;
    ASSERT_EQ(table.RowCount(), static_cast<int>(c.events.size()) + 1) << c.text;
    for (int r = 1; r < table.RowCount(); ++r)
      EXPECT_EQ(table.EventLine(r), c.events[static_cast<std::size_t>(r - 1)]) << c.text << r;
  }
}

// A file of several megabytes is read on a thread of its own while its
// lines are cut: whatever the line ends, long lines across the blocks it
// arrives in, a NUL or a count that does not match, the table is the one
// the whole text gives.
TEST(JournalFile, ALargeFileCutAsItArrivesFillsTheSameTable) {
  using namespace std::string_literals;
  const std::string long_cell(70000, 'x');
  // Lines of every shape (one in fifty too long for a compact row), each
  // with the line end given, repeated to 6 MB.
  const auto body = [&](const std::vector<std::string>& ends) {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{6} << 20); ++i) {
      const std::string& end = ends[static_cast<std::size_t>(i) % ends.size()];
      switch (i % 50) {
        case 0:
          text += kSample + end;
          break;
        case 1:
          text += "01.01.07R00:00:00R" + long_cell + "RaRbRcR" + end;
          break;
        case 2:
          text += "AR BRC" + end;
          break;
        default:
          text += std::to_string(i) + "R2R3R4R5R6R" + end;
      }
    }
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
  };
  const std::string crlf = body({"\r\n"});
  const std::string lines_in_file = std::to_string(std::count(crlf.begin(), crlf.end(), '\n'));
  std::string with_nul = crlf;
  with_nul[with_nul.size() * 3 / 4] = '\0';
  const Case cases[] = {
      {"CR LF", lines_in_file + "\r\n" + crlf},
      {"LF, CR and CR LF", lines_in_file + "\n" + body({"\n", "\r", "\r\n"})},
      {"CR only", lines_in_file + "\r" + body({"\r"})},
      {"fewer counted than present", "1000\r\n" + crlf},
      {"more counted than present", "2000000\r\n" + crlf},
      {"a NUL ends it", lines_in_file + "\r\n" + with_nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JournalTable whole = MakeStartupJournalTable();
    const bool whole_failed = FillingFails(std::make_shared<const LargeText>(c.text), whole);
    test::TempDir dir;
    const std::filesystem::path path = dir / "large.mes";
    test::WriteFileText(path, c.text);
    ArrivingText arriving(path);
    ASSERT_FALSE(arriving.Whole());
    JournalTable table = MakeStartupJournalTable();
    EXPECT_EQ(FillingFails(arriving, table), whole_failed);
    ASSERT_EQ(table.RowCount(), whole.RowCount());
    EXPECT_GT(table.RowCount(), 1000);
    for (int r = 0; r < table.RowCount(); ++r) {
      ASSERT_EQ(table.EventLine(r), whole.EventLine(r)) << r;
      ASSERT_EQ(table.Cell(kNumberColumn, r), whole.Cell(kNumberColumn, r)) << r;
    }
  }
}

}  // namespace
}  // namespace journex
