// The filter engine: copies every journal row that at least one chosen
// criterion admits into the report table, in journal order and each once.
// The four groups and the criteria inside them are joined by OR.
#pragma once

#include <string>
#include <string_view>

#include "filter/filter_criteria.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// Puts the end of the RPD range and of the period back to the start when it
// lies before it: the last RPD number := the first; then year, month and day
// of the period's end in turn, each compared alone.
void NormaliseRpdRange(FilterCriteria& criteria);
void NormalisePeriod(FilterCriteria& criteria);

// True when one chosen criterion admits the journal row.
bool RowAdmitted(const JournalTable& journal, int row, const FilterCriteria& criteria);

// A search: normalises the chosen RPD range and period in `criteria` (the
// panel shows the corrected ends), then rewrites the report table: row 0
// the header, rows 1..n the admitted journal rows numbered "   1".."   n";
// with nothing admitted, row 1 holds the journal's header texts (the
// empty-result marker) numbered "   1".
void FilterJournal(const JournalTable& journal, FilterCriteria& criteria, JournalTable& report);

// The event type (0 to 14) whose box admits an event line, read from the
// line's own cells; -1 when none does; kSeveralEventTypes when more than
// one does or the line does not hold exactly six cells (its cells then
// depend on the lines before it). A store keeps it to find a search's
// candidates, which RowAdmitted then decides.
inline constexpr int kSeveralEventTypes = 99;
int EventTypeOfLine(std::string_view line);

// Texts of the search command (Windows-1251).
std::string SearchRunningStatus();  // "Идет поиск событий с заданными параметрами..."
// "После фильтрации найдено <row count - 1> событий", or "... 0 событий"
// for the empty-result marker.
std::string SearchResultStatus(const JournalTable& report);

}  // namespace journex
