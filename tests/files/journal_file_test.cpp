#include "files/journal_file.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "base/error.hpp"
#include "base/text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

const std::string kSample = "14.12.07R09:30:15R" + Ru("Взят") + "R" + Ru("раздел №1") + "R" +
                            Ru("по коду №5") + "R" + Ru("пульт") + "R";

TEST(JournalFile, BuildsCountLineAndOneLinePerRowInTableOrder) {
  JournalTable table;
  table.SetRowCount(3);
  test::SetRow(
      table, 1,
      {"junk", "14.12.07", "09:30:15", Ru("Взят"), Ru("раздел №1"), Ru("по коду №5"), Ru("пульт")});
  // Row 2 stays empty and is still written.
  const Lines lines = BuildJournalLines(table);
  EXPECT_EQ(lines, (Lines{"2", kSample, "RRRRRR"}));
  EXPECT_EQ(kSample.size(), 50u);
}

TEST(JournalFile, AcceptanceTestLooksAtCharacterNineThenTwo) {
  EXPECT_TRUE(CheckJournalLine(kSample));
  EXPECT_TRUE(CheckJournalLine(" R!!!R" + Ru("ВОЗМОЖНА") + "R"));
  EXPECT_FALSE(CheckJournalLine("hello world"));
  EXPECT_FALSE(
      CheckJournalLine("05.04.07\xD0"
                       "09:30:15R"));  // Cyrillic Er is no separator
  EXPECT_THROW(CheckJournalLine(" R!!!R"), ErrorReport);
  EXPECT_THROW(CheckJournalFile(Lines{"1"}), ErrorReport);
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
  FillJournalFromLines(BuildJournalLines(table), back);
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
    FillJournalFromLines({count, kSample}, table);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_TRUE(IsJournalEmpty(table));
  }
}

TEST(JournalFile, CountBeyondTheLinesFillsWhatIsThereThenFails) {
  JournalTable table;
  EXPECT_THROW(FillJournalFromLines({"2000000000", kSample, "RRRRRR"}, table), ErrorReport);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.Cell(kDateColumn, 1), "14.12.07");
  EXPECT_EQ(table.Cell(0, 2), "2");
}

TEST(JournalFile, LinesAfterTheCountAreIgnored) {
  JournalTable table;
  FillJournalFromLines({"1", kSample, "junk"}, table);
  EXPECT_EQ(table.RowCount(), 2);
}

TEST(JournalFile, FillingFromTheWholeTextGivesTheSameTableAsFromLines) {
  const std::string long_cell(70000, 'x');  // too long for a compact row
  const Lines lines = {
      "9",
      kSample,
      "AR BRC",  // fields 3 to 6 carry over from the line before
      "1R2R3R4R5R6R7R8R9R",
      "aRbRcRdReRfRtrailing",
      "RRRRRR",
      "01.01.07R00:00:00R" + long_cell + "RRRRR",
      "gR",
      " R!!!R" + Ru("ВОЗМОЖНА") + "R" + Ru("ПОТЕРЯ СОБЫТИЙ") + "R" + Ru("ЗА ПЕРИОД") + "R1-2R",
      kSample,
  };
  JournalTable from_lines;
  FillJournalFromLines(lines, from_lines);
  JournalTable from_text;
  FillJournalFromText(std::make_shared<const std::string>(JoinLines(lines)), from_text);
  ASSERT_EQ(from_text.RowCount(), 10);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(test::RowOf(from_text, r), test::RowOf(from_lines, r)) << r;
    EXPECT_EQ(from_text.EventLine(r), from_lines.EventLine(r)) << r;
  }
  EXPECT_TRUE(from_text.Cell(kEventColumn, 6) == long_cell);
  EXPECT_TRUE(from_text.Cell(kEventColumn, 7) == long_cell);  // "gR" keeps fields 2 to 6
  EXPECT_EQ(BuildJournalLines(from_text)[4], "aRbRcRdReRfR");

  // Rows copied into another table stay readable after the first lets go.
  JournalTable copy;
  copy.SetRowCount(10);
  for (int r = 1; r < 10; ++r)
    copy.CopyData(from_text, r, r);
  const Lines expected = BuildJournalLines(from_text);
  ClearJournalTable(from_text);
  from_text.SetCell(kDateColumn, 1, "x");
  EXPECT_EQ(BuildJournalLines(copy), expected);
}

TEST(JournalFile, TextAndItsLinesFillAlikeWhateverTheLineEnds) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "2\r\naRbRcRdReRfR\r\ngRhRiRjRkRlR\r\n",
      "2\naRbRcRdReRfR\rgRhRiRjRkRlR",             // lone LF, lone CR, no last end
      "3\n\raRbR\n",                               // LF CR: an empty line between
      "2\r\naRbRcRdReRfR\r\ngRh\0RiRjRkRlR\r\n"s,  // the text ends at the NUL
      "2\r\naRbRcRdReRfR\r\n\0gRhR"s,
      "2\r\n\0aRbR"s,
      "2\r\n",
      "0\r\naRbR",
  };
  for (const std::string& text : texts) {
    JournalTable from_lines = MakeStartupJournalTable();
    JournalTable from_text = MakeStartupJournalTable();
    bool lines_failed = false;
    bool text_failed = false;
    try {
      FillJournalFromLines(SplitLines(text), from_lines);
    } catch (const ErrorReport&) {
      lines_failed = true;
    }
    try {
      FillJournalFromText(std::make_shared<const std::string>(text), from_text);
    } catch (const ErrorReport&) {
      text_failed = true;
    }
    EXPECT_EQ(text_failed, lines_failed) << text;
    ASSERT_EQ(from_text.RowCount(), from_lines.RowCount()) << text;
    for (int r = 0; r < from_text.RowCount(); ++r)
      EXPECT_EQ(test::RowOf(from_text, r), test::RowOf(from_lines, r)) << text << " row " << r;
  }
}

}  // namespace
}  // namespace journex
