// The journal table: a header row and one row per event, seven text cells
// (number, date, time, event, area, detail, source). The report table has
// the same layout.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace journex {

inline constexpr int kColumns = 7;
using TableRow = std::array<std::string, kColumns>;

enum Column : int {
  kNumberColumn = 0,
  kDateColumn = 1,
  kTimeColumn = 2,
  kEventColumn = 3,
  kAreaColumn = 4,
  kDetailColumn = 5,
  kSourceColumn = 6,
};

// The header texts of row 0, columns 0 to 6.
const TableRow& JournalHeader();

class JournalTable {
 public:
  // A header row and one empty data row.
  JournalTable();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Growing adds rows with empty cells; shrinking drops the rows beyond.
  void SetRowCount(int count);

  // An absent cell reads as empty text.
  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, std::string text);

  TableRow& Row(int row) { return rows_.at(static_cast<std::size_t>(row)); }
  const TableRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

  // Cells 1 to 6 of row `from` into row `to` (a row beyond the table reads
  // as empty).
  void CopyData(int from, int to);
  void ClearData(int row);

 private:
  std::vector<TableRow> rows_;
};

// The table as the program starts: the header and 14 empty rows numbered
// "   1" to "   14".
JournalTable MakeStartupJournalTable();

// True when the date cell of row 1 is empty.
bool IsJournalEmpty(const JournalTable& table);

// Empties cells 1 to 6 of every data row and cuts the table to two rows;
// column 0 and the header stay.
void ClearJournalTable(JournalTable& table);

}  // namespace journex
