// The filter engine: copies every journal row that at least one chosen
// criterion admits into the report table, in journal order and each once.
// The four groups and the criteria inside them are joined by OR.
#pragma once

#include <string>
#include <string_view>

#include "filter/filter_criteria.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// The partition key of an event-area cell: empty unless the text has at
// least 9 characters and begins with "раздел"; otherwise the text up to the
// first "(", less the character just before it (all of it without "(").
std::string PartitionKeyOf(std::string_view area);

// Puts the end of the RPD range and of the period back to the start when it
// lies before it, comparing list positions: Rpd2 := Rpd1; then year, month
// and day of the end in turn.
void NormaliseRpdRange(FilterCriteria& criteria);
void NormalisePeriod(FilterCriteria& criteria);

// Day, month and two-digit year of a date cell "dd.mm.yy" (characters 1-2,
// 4-5, 7-8). A cell shorter than 8 characters or with a non-digit at one of
// those positions has no date: such a row never passes the period test.
struct CellDate {
  int day = 0;
  int month = 0;
  int year = 0;
};
bool ReadCellDate(std::string_view cell, CellDate& date);

// True when one chosen criterion admits the journal row.
bool RowAdmitted(const JournalTable& journal, int row, const FilterCriteria& criteria);

// A search: normalises the chosen RPD range and period in `criteria` (the
// panel shows the corrected ends), then rewrites the report table: row 0
// the header, rows 1..n the admitted journal rows numbered "   1".."   n";
// with nothing admitted, row 1 holds the journal's header texts (the
// empty-result marker) numbered "   1".
void FilterJournal(const JournalTable& journal, FilterCriteria& criteria, JournalTable& report);

// Texts of the search command (Windows-1251).
std::string SearchRunningStatus();  // "Идет поиск событий с заданными параметрами..."
// "После фильтрации найдено <row count - 1> событий", or "... 0 событий"
// for the empty-result marker.
std::string SearchResultStatus(const JournalTable& report);

}  // namespace journex
