// Counts of events for the statistics: per calendar day, per partition and
// per kind (alarms and fires, faults, arming and disarming, restorals,
// other). A day is the date cell read with its four-digit year; rows
// without a date that reads as one (lost-events marker lines, empty or
// malformed cells, a month 13) are counted apart as undated.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/event_kind.hpp"
#include "journal/event_time.hpp"
#include "files/safe_writer.hpp"
#include "journal/journal_table.hpp"

namespace journex {

using KindCounts = std::array<long long, kEventKinds>;

// The day after, and the "dd.mm.yyyy" text of a day.
CalendarDate NextDay(const CalendarDate& day);
std::string DayText(const CalendarDate& day);

struct DayCounts {
  CalendarDate day;
  KindCounts counts{};
};
struct GroupCounts {
  std::string name;  // Windows-1251: "раздел №3", "системы", ...
  KindCounts counts{};
};

struct EventStatistics {
  // Every day of the period, or without one from the first event's day to
  // the last one's, days without events included (counts of 0). A period
  // that ends before it starts lists no day.
  std::vector<DayCounts> days;
  // Partitions 1 to 16 by number, then the other event areas by name.
  std::vector<GroupCounts> partitions;
  KindCounts kinds{};
  long long undated = 0;  // rows without a readable date (not in the period test)
  long long Total() const;
};

struct DayPeriod {
  CalendarDate from;
  CalendarDate to;  // included
};

// Counts the data rows 1 to RowCount - 1 of the table; with a period, only
// the dated events inside it (undated rows are then not counted at all).
EventStatistics CountEvents(const JournalTable& table, const std::optional<DayPeriod>& period = {});

// The counts as a text table, one line per day, partition or kind with a
// column per kind and the total, then a total line (Windows-1251, lines
// ending with "\n"); by kind, the KindsLegend() follows.
enum class StatisticsView { kByDay, kByPartition, kByKind };
std::string StatisticsTable(const EventStatistics& stats, StatisticsView view);
// The same table as CSV, in the program's one CSV form (csv_writer.hpp).
void AppendStatisticsCsv(ByteOutput& out, const EventStatistics& stats, StatisticsView view);
// Several such tables in one CSV under one header row, each row after a
// first cell that names its table (a site, Windows-1251), the header's
// first cell being `first_header`.
struct NamedStatistics {
  std::string name;
  const EventStatistics* stats = nullptr;
};
void AppendStatisticsCsv(ByteOutput& out, const std::vector<NamedStatistics>& tables,
                         std::string_view first_header, StatisticsView view);
// Which event texts each kind gathers, a line per kind (Windows-1251).
std::string KindsLegend();

}  // namespace journex
