#include "files/journal_file.hpp"

#include <gtest/gtest.h>

#include "journal/error.hpp"
#include "journal/text.hpp"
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

}  // namespace
}  // namespace journex
