#include "journal/journal_table.hpp"

#include <gtest/gtest.h>

#include "journal/text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

TEST(JournalTable, HeaderTextsAreExactBytes) {
  const TableRow& h = JournalHeader();
  EXPECT_EQ(h[0], "   \xB9");
  EXPECT_EQ(h[1], "   " + Ru("Дата"));
  EXPECT_EQ(h[2], "  " + Ru("Время"));
  EXPECT_EQ(h[3], std::string(9, ' ') + "\x43" + Ru("обытие"));
  EXPECT_EQ(h[4], std::string(7, ' ') + Ru("Область события"));
  EXPECT_EQ(h[5], "  " + Ru("Детализация события"));
  EXPECT_EQ(h[6], " " + Ru("Источник события"));
}

TEST(JournalTable, StartupTableHasFourteenNumberedEmptyRows) {
  const JournalTable table = MakeStartupJournalTable();
  EXPECT_EQ(table.RowCount(), 15);
  EXPECT_TRUE(IsJournalEmpty(table));
  EXPECT_EQ(table.Cell(0, 1), "   1");
  EXPECT_EQ(table.Cell(0, 14), "   14");
  EXPECT_EQ(test::RowOf(table, 0), JournalHeader());
}

TEST(JournalTable, ClearKeepsRowOneNumberAndHeader) {
  JournalTable table = MakeStartupJournalTable();
  table.SetCell(kDateColumn, 1, "05.04.07");
  table.SetCell(kSourceColumn, 3, "x");
  EXPECT_FALSE(IsJournalEmpty(table));
  ClearJournalTable(table);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_TRUE(IsJournalEmpty(table));
  EXPECT_EQ(table.Cell(0, 1), "   1");
  EXPECT_EQ(test::RowOf(table, 0), JournalHeader());
  table.SetRowCount(4);
  EXPECT_EQ(table.Cell(kSourceColumn, 3), "");
}

TEST(JournalTable, OnlyTheFirstDateDecidesEmptiness) {
  JournalTable table;
  table.SetRowCount(3);
  table.SetCell(kDateColumn, 2, "05.04.07");
  EXPECT_TRUE(IsJournalEmpty(table));
  table.SetCell(kDateColumn, 1, " ");
  EXPECT_FALSE(IsJournalEmpty(table));
}

TEST(JournalTable, AbsentCellsReadEmpty) {
  const JournalTable table;
  EXPECT_EQ(table.Cell(3, 99), "");
  EXPECT_EQ(table.Cell(9, 1), "");
}

}  // namespace
}  // namespace journex
