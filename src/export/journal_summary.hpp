// What a table of events covers, for the titles of exported documents and
// the names proposed for them: how many events it holds, how many of its
// rows are lost-events markers, and its first and last moment.
#pragma once

#include <optional>
#include <string>

#include "journal/event_time.hpp"
#include "journal/journal_table.hpp"

namespace journex {

struct JournalSummary {
  long long events = 0;   // rows that are not lost-events markers
  long long markers = 0;  // lost-events marker lines
  // The earliest and the latest moment of the rows whose date and time
  // read as such (the rows' order is not relied on); nothing without one.
  std::optional<EventTime> first;
  std::optional<EventTime> last;
};

// Over the data rows 1 to RowCount - 1.
JournalSummary SummariseJournal(const JournalTable& table);

// "dd.mm.20yy hh:mm:ss", and the day alone as "20yy-mm-dd" (for file names:
// no points, which a file dialog would take for an extension).
std::string MomentText(const EventTime& time);
std::string FileNameDay(const EventTime& time);

}  // namespace journex
