// The journal file (*.mes): a count line, then one event line per row, the
// six cells of columns 1 to 6 each followed by the separator "R".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "files/line_io.hpp"
#include "journal/error.hpp"
#include "journal/journal_table.hpp"

namespace journex {

inline constexpr char kSeparator = 'R';

using JournalFields = std::array<std::string, 6>;

// Cells 1 to 6 of a row, each followed by "R".
std::string EventLineOf(const TableRow& row);

// The count line and one event line per data row, rows 1 to RowCount - 1.
Lines BuildJournalLines(const JournalTable& table);

// The acceptance test of a file's second line: "R" as its 9th or else as
// its 2nd character. A line shorter than 9 characters cannot be tested:
// ErrorReport.
bool CheckJournalLine(std::string_view line);

// The acceptance test of a whole file: fewer than two lines cannot be
// tested (ErrorReport).
bool CheckJournalFile(const Lines& lines);

// Cuts an event line into the caller's six field holders. Holders that the
// line does not reach keep the text the previous line gave them.
void SplitJournalLine(std::string_view line, JournalFields& fields);

// The integer value of a count line; ErrorReport when it is not a decimal
// integer.
long long ReadCountLine(std::string_view line);

// The error report for a count line that promises more event lines than
// the file holds.
ErrorReport MissingEventLinesError(long long count, long long present);

// Fills the journal table from the lines of an accepted file: N data rows
// numbered 1 to N, cells from the event lines. A count of 0 or less leaves
// the table empty (header and one empty row). A count larger than the lines
// present fills the rows that have a line and then fails with ErrorReport.
void FillJournalFromLines(const Lines& lines, JournalTable& table);

}  // namespace journex
