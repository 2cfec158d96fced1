#include "journal/journal_table.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"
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

TEST(JournalTable, NumberCellsReadBackExactly) {
  JournalTable table;
  table.SetRowCount(6);
  const std::pair<int, const char*> cells[] = {
      {1, "   1"}, {2, " 2"}, {3, "3"}, {4, "  04"}, {5, "    5"}, {5, "junk"}, {5, ""},
  };
  for (const auto& [row, text] : cells) {
    table.SetCell(kNumberColumn, row, text);
    EXPECT_EQ(table.Cell(kNumberColumn, row), text);
  }
  table.NumberRows(1);
  EXPECT_EQ(table.Cell(kNumberColumn, 4), " 4");
  EXPECT_EQ(table.Cell(kNumberColumn, 5), " 5");
  table.SetRowCount(3);
  table.SetRowCount(12);
  EXPECT_EQ(table.Cell(kNumberColumn, 2), " 2");
  EXPECT_EQ(table.Cell(kNumberColumn, 4), "");
  table.NumberRows(3);
  EXPECT_EQ(table.Cell(kNumberColumn, 11), "   11");
  EXPECT_EQ(table.Cell(kNumberColumn, 0), "   \xB9");
}

TEST(JournalTable, CellsSetOneByOneStayRightThroughManyEdits) {
  // Far more text than the table keeps before it tidies its own buffer.
  const int rows = 3000;
  JournalTable table;
  table.SetRowCount(rows + 1);
  auto cell = [](int c, int r) {
    return std::string(static_cast<std::size_t>(c + r % 7), static_cast<char>('a' + c)) +
           std::to_string(r);
  };
  for (int round = 0; round < 2; ++round) {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c < kColumns; ++c)
        table.SetCell(c, r, cell(c, r));
    }
  }
  table.CopyData(7, 1);
  table.ClearData(8);
  table.SetCell(kSourceColumn, 9, table.Cell(kDateColumn, 9));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c < kColumns; ++c) {
      std::string expected = r == 8 ? "" : cell(c, r == 1 ? 7 : r);
      if (r == 9 && c == kSourceColumn)
        expected = cell(kDateColumn, 9);
      ASSERT_EQ(table.Cell(c, r), expected) << r << " " << c;
    }
  }
  EXPECT_EQ(table.EventLine(8), "RRRRRR");
}

// A cell is found by counting separators in its row's line, so a cell that
// holds "R" itself (which a journal file cannot tell apart) must still read
// back as it was set, however it came into the table.
TEST(JournalTable, CellsHoldingTheSeparatorReadBackAsSet) {
  const auto text = std::make_shared<const LargeText>("1\r\nARBRCRDRERFRGR\r\n");
  const std::string_view line(text->data() + 3, 14);
  const EventFields spanning = {line.substr(0, 3), line.substr(4, 1),  line.substr(6, 1),
                                line.substr(8, 1), line.substr(10, 1), line.substr(12, 1)};
  JournalTable table;
  table.KeepText(text);
  table.SetRowCount(5);
  table.SetData(1, spanning);  // views lying in the kept text
  table.SetCell(kEventColumn, 2, "xRy");
  table.SetCell(kSourceColumn, 2, "R");
  table.CopyData(1, 3);
  JournalTable other;
  other.SetRowCount(2);
  other.CopyData(table, 2, 1);
  const EventFields row2 = {"", "", "xRy", "", "", "R"};
  for (int c = 1; c < kColumns; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    EXPECT_EQ(table.Cell(c, 1), spanning[i]) << c;
    EXPECT_EQ(table.Cell(c, 3), spanning[i]) << c;
    EXPECT_EQ(table.Cell(c, 2), row2[i]) << c;
    EXPECT_EQ(other.Cell(c, 1), row2[i]) << c;
  }
  EXPECT_EQ(table.EventLine(1), line);
  EXPECT_EQ(table.EventLine(2), "RRxRyRRRRR");
  EXPECT_EQ(table.EventLine(4), "RRRRRR");
}

// Appending a copy of a row is growing the table by one row and copying
// into it, whatever kind of text the row lies in and whichever text the
// target already points into.
TEST(JournalTable, AppendedCopiesReadAsGrowingAndCopying) {
  const auto text = std::make_shared<const LargeText>(
      "3\r\n01.02.23R10:00:00RAR1R2R3R\r\n02.02.23R11:00:00RBR4R5R6R\r\n");
  const auto other_text = std::make_shared<const LargeText>("1\r\n09.09.23R09:09:09RZR7R8R9R\r\n");
  const auto kept_row = [](JournalTable& t, const std::shared_ptr<const LargeText>& from,
                           std::size_t start) {
    const std::string_view line(from->data() + start, 26);
    t.SetData(t.RowCount() - 1, {line.substr(0, 8), line.substr(9, 8), line.substr(18, 1),
                                 line.substr(20, 1), line.substr(22, 1), line.substr(24, 1)});
  };
  JournalTable source;
  source.KeepText(text);
  source.SetRowCount(2);
  kept_row(source, text, 3);  // row 1: points into the kept text
  source.SetRowCount(3);
  kept_row(source, text, 31);  // row 2: the same
  source.SetRowCount(6);
  source.SetCell(kEventColumn, 3, "own");   // row 3: its own text
  source.SetCell(kSourceColumn, 4, "xRy");  // row 4: a cell holding "R"
  // row 5 empty; row 0 the header; row 9 beyond the table
  JournalTable elsewhere;  // a table pointing into another text
  elsewhere.KeepText(other_text);
  kept_row(elsewhere, other_text, 3);

  const std::vector<int> order = {1, 3, 2, 4, 5, 0, 9, 1};
  for (const bool start_elsewhere : {false, true}) {
    JournalTable appended;
    JournalTable grown;
    for (JournalTable* t : {&appended, &grown}) {
      t->SetRowCount(1);
      if (start_elsewhere) {
        t->SetRowCount(2);
        t->CopyData(elsewhere, 1, 1);
      }
    }
    for (const int from : order) {
      appended.AppendCopy(source, from);
      grown.SetRowCount(grown.RowCount() + 1);
      grown.CopyData(source, from, grown.RowCount() - 1);
    }
    appended.AppendCopy(appended, 1);  // a copy of one of its own rows
    grown.SetRowCount(grown.RowCount() + 1);
    grown.CopyData(1, grown.RowCount() - 1);
    ASSERT_EQ(appended.RowCount(), grown.RowCount());
    for (int r = 0; r < grown.RowCount(); ++r) {
      EXPECT_EQ(appended.EventLine(r), grown.EventLine(r)) << start_elsewhere << " " << r;
      for (int c = 1; c < kColumns; ++c)
        EXPECT_EQ(appended.Cell(c, r), grown.Cell(c, r)) << start_elsewhere << " " << r << " " << c;
    }
    EXPECT_EQ(appended.Cell(kDateColumn, start_elsewhere ? 2 : 1), "01.02.23");
    EXPECT_EQ(appended.Cell(kSourceColumn, start_elsewhere ? 5 : 4), "xRy");
  }
  // Rows that point into the source's text keep it alive on their own.
  JournalTable kept;
  kept.SetRowCount(1);
  {
    JournalTable gone = source;
    kept.AppendCopy(gone, 2);
  }
  EXPECT_EQ(kept.EventLine(1), "02.02.23R11:00:00RBR4R5R6R");
}

}  // namespace
}  // namespace journex
