#include "journal/journal_table.hpp"

#include "journal/text.hpp"

namespace journex {

const TableRow& JournalHeader() {
  static const TableRow header = {
      Ru("   №"),
      Ru("   Дата"),
      Ru("  Время"),
      Ru("         Cобытие"),  // the first letter is the Latin C
      Ru("       Область события"),
      Ru("  Детализация события"),
      Ru(" Источник события"),
  };
  return header;
}

JournalTable::JournalTable() : rows_(2) {
  rows_[0] = JournalHeader();
}

void JournalTable::SetRowCount(int count) {
  rows_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
}

const std::string& JournalTable::Cell(int column, int row) const {
  static const std::string empty;
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns)
    return empty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void JournalTable::SetCell(int column, int row, std::string text) {
  rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::move(text);
}

void JournalTable::CopyData(int from, int to) {
  TableRow& target = Row(to);
  for (int c = 1; c < kColumns; ++c)
    target[c] = Cell(c, from);
}

void JournalTable::ClearData(int row) {
  TableRow& target = Row(row);
  for (int c = 1; c < kColumns; ++c)
    target[c].clear();
}

JournalTable MakeStartupJournalTable() {
  JournalTable table;
  table.SetRowCount(15);
  for (int r = 1; r < 15; ++r)
    table.SetCell(kNumberColumn, r, "   " + Decimal(r));
  return table;
}

bool IsJournalEmpty(const JournalTable& table) {
  return table.Cell(kDateColumn, 1).empty();
}

void ClearJournalTable(JournalTable& table) {
  for (int r = 1; r < table.RowCount(); ++r)
    table.ClearData(r);
  table.SetRowCount(2);
}

}  // namespace journex
