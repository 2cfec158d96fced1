/*
 * Counts the events and lost-events markers of a journal table, finds its earliest and latest
 * moment in one pass, and formats such moments for titles and file names.
 */
#include "export/journal_summary.hpp"

#include <cstdio>

namespace journex {

JournalSummary SummariseJournal(const JournalTable& table) {
  JournalSummary summary;
  for (int r = 1; r < table.RowCount(); ++r) {
    const std::string_view line = table.EventLine(r);
    if (IsMarkerLine(line)) {
      ++summary.markers;
      continue;
    }
    ++summary.events;
    const std::string_view time_cell = table.Cell(kTimeColumn, r);
    // The row is already counted as an event; an unreadable date or time only keeps it out of the
    // range. The time must have the shape "12:34:56".
    if (!ParseDateCell(table.Cell(kDateColumn, r)) || time_cell.size() != 8 ||
        time_cell[2] != ':' || time_cell[5] != ':')
      continue;
    const std::optional<EventTime> time = ParseEventTime(line);
    if (!time)
      continue;
    if (!summary.first || *time < *summary.first)
      summary.first = time;
    if (!summary.last || *summary.last < *time)
      summary.last = time;
  }
  return summary;
}

std::string MomentText(const EventTime& time) {
  char text[96];
  // Years are stored from 2000: 24 prints as 2024.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", time.day, time.month,
                2000 + time.year, time.hour, time.minute, time.second);
  return text;
}

std::string FileNameDay(const EventTime& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2000 + time.year, time.month, time.day);
  return text;
}

}  // namespace journex
