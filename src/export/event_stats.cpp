/*
 * Tallies the rows of a journal table by day, by area and by kind of event, then lays the tallies
 * out as aligned text or CSV. CountEvents makes a single pass over the rows and fills an
 * EventStatistics. StatisticsCells turns one view of it into a grid of Windows-1251 strings, and
 * both the text and the CSV output draw that same grid, so their rows and totals agree. Undated
 * rows stay outside the grid and are reported on a line of their own after it.
 */
#include "export/event_stats.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "base/text.hpp"
#include "export/csv_writer.hpp"
#include "journal/vocabulary.hpp"
#include "journal/event_time.hpp"

namespace journex {
namespace {

namespace chr = std::chrono;

bool StartsWith(std::string_view text, const std::string& word) {
  // substr cuts at the end of the text, so a text shorter than the word compares unequal instead
  // of being read past its end.
  return text.substr(0, word.size()) == word;
}

chr::sys_days SysDays(const CalendarDate& d) {
  return chr::sys_days{chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} /
                       chr::day{static_cast<unsigned>(d.day)}};
}

CalendarDate FromSysDays(chr::sys_days days) {
  const chr::year_month_day ymd{days};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// The partition number of a key "раздел №p", or 0.
int PartitionNumber(std::string_view key) {
  static const std::string prefix = Ru("раздел №");
  if (!StartsWith(key, prefix))
    return 0;
  // At most two digits are taken, so the result runs up to 99; CountEvents itself narrows it to 1
  // to 16. "раздел №12" gives 1, then 1 * 10 + 2 = 12.
  const std::string_view digits = key.substr(prefix.size());
  if (digits.empty() || digits.size() > 2)
    return 0;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// A partition key found in the area wins over the area's own text, so differently written cells
// with one key share a group. Blanks at both ends are dropped, and a blank area still gets a name
// to be listed under.
std::string GroupName(std::string_view area) {
  const std::string_view key = PartitionKeyOf(area);
  if (!key.empty())
    return std::string(TrimBlanks(key));
  const std::string_view trimmed = TrimBlanks(area);
  return trimmed.empty() ? Ru("(без области)") : std::string(trimmed);
}

}  // namespace

CalendarDate NextDay(const CalendarDate& day) {
  // Going through a count of days lets the calendar carry over month and year ends: 31.12.2023
  // becomes 01.01.2024.
  return FromSysDays(SysDays(day) + chr::days{1});
}

std::string DayText(const CalendarDate& d) {
  // Keeps the two lowest digits, zero-padded: 7 gives "07". The first digit is made a string so
  // that + joins characters rather than adding their codes.
  const auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10 % 10)) +
                                      static_cast<char>('0' + v % 10); };
  return two(d.day) + "." + two(d.month) + "." + Decimal(d.year);
}

long long EventStatistics::Total() const {
  long long total = 0;
  for (long long n : kinds)
    total += n;
  return total;
}

EventStatistics CountEvents(const JournalTable& table, const std::optional<DayPeriod>& period) {
  EventStatistics stats;
  std::map<CalendarDate, KindCounts> days;
  std::map<int, KindCounts> numbered;         // partitions by number
  std::map<std::string, KindCounts> others;   // other areas by name
  // Consecutive rows mostly share their date and area: their parsing is
  // reused.
  std::string_view last_date, last_area;
  std::optional<CalendarDate> day;
  // Points into one of the two maps above. Map nodes stay in place when others are inserted, so
  // the pointer holds while new areas are added.
  KindCounts* area_counts = nullptr;
  const int n = table.RowCount() - 1;
  for (int r = 1; r <= n; ++r) {
    const std::string_view date = table.Cell(kDateColumn, r);
    if (r == 1 || date != last_date) {
      day = DayOfDateCell(date);
      last_date = date;
    }
    if (!day) {
      // With a period chosen, an undated row can't be placed inside or outside it and is left out
      // of every count.
      if (!period)
        ++stats.undated;
      continue;
    }
    // Both ends of the period are included. A row skipped here leaves last_area alone, so
    // last_area and area_counts keep describing the same row.
    if (period && (*day < period->from || period->to < *day))
      continue;
    const auto kind = static_cast<std::size_t>(KindOfEvent(table.Cell(kEventColumn, r)));
    ++days[*day][kind];
    ++stats.kinds[kind];
    const std::string_view area = table.Cell(kAreaColumn, r);
    // The null test covers the first counted row: its area may be empty and so equal the initial
    // last_area, with no counts to point to yet.
    if (area_counts == nullptr || area != last_area) {
      const std::string name = GroupName(area);
      const int number = PartitionNumber(name);
      // Numeric keys put partition 2 before 10, where text order would put "раздел №10" first.
      // Numbers outside 1 to 16 are kept under their names.
      area_counts = number >= 1 && number <= 16 ? &numbered[number] : &others[name];
      last_area = area;
    }
    ++(*area_counts)[kind];
  }
  // The days listed: the whole period when one is chosen, else the first
  // event's day to the last one's.
  std::optional<DayPeriod> listed = period;
  // A period that ends before it starts must be dropped here, because the loop below stops only on
  // meeting the last day exactly.
  if (listed && listed->to < listed->from)
    listed.reset();
  if (!listed && !days.empty() && !period)
    listed = DayPeriod{days.begin()->first, days.rbegin()->first};
  if (listed) {
    const CalendarDate last = listed->to;
    // The end is tested after the day is added, so the last day is listed and a period of one day
    // gives one row.
    for (CalendarDate d = listed->from;; d = NextDay(d)) {
      const auto found = days.find(d);
      stats.days.push_back({d, found == days.end() ? KindCounts{} : found->second});
      if (d == last)
        break;
    }
  }
  for (const auto& [number, counts] : numbered)
    stats.partitions.push_back({Ru("раздел №") + Decimal(number), counts});
  for (const auto& [name, counts] : others)
    stats.partitions.push_back({name, counts});
  return stats;
}

namespace {

// The cells of a statistics table, Windows-1251: the header, a row per day,
// partition or kind, and the total.
std::vector<std::vector<std::string>> StatisticsCells(const EventStatistics& stats,
                                                      StatisticsView view) {
  struct Line {
    std::string label;
    KindCounts counts{};
  };
  std::vector<Line> lines;
  std::string first_column;
  switch (view) {
    case StatisticsView::kByDay:
      first_column = Ru("Дата");
      for (const DayCounts& d : stats.days)
        lines.push_back({DayText(d.day), d.counts});
      break;
    case StatisticsView::kByPartition:
      first_column = Ru("Область");
      for (const GroupCounts& g : stats.partitions)
        lines.push_back({g.name, g.counts});
      break;
    case StatisticsView::kByKind:
      first_column = Ru("Вид событий");
      for (int k = 0; k < kEventKinds; ++k) {
        KindCounts counts{};
        // Only the row's own kind is filled, so the kinds form a diagonal and each row's total
        // equals its single count.
        counts[static_cast<std::size_t>(k)] = stats.kinds[static_cast<std::size_t>(k)];
        lines.push_back({EventKindName(static_cast<EventKind>(k)), counts});
      }
      break;
  }
  std::vector<std::string> header = {first_column};
  for (int k = 0; k < kEventKinds; ++k)
    header.push_back(EventKindName(static_cast<EventKind>(k)));
  header.push_back(Ru("Всего"));
  std::vector<std::vector<std::string>> cells;
  cells.push_back(header);
  const auto row_of = [](const std::string& label, const KindCounts& counts) {
    std::vector<std::string> row = {label};
    long long total = 0;
    for (long long n : counts) {
      row.push_back(Decimal(n));
      total += n;
    }
    row.push_back(Decimal(total));
    return row;
  };
  for (const Line& line : lines)
    cells.push_back(row_of(line.label, line.counts));
  // The total row comes from the counts by kind, not from adding up the lines. CountEvents adds
  // each event to one day, one area and one kind, so the columns still add up to it.
  cells.push_back(row_of(Ru("Всего"), stats.kinds));
  return cells;
}

}  // namespace

std::string KindsLegend() {
  std::string text = Ru("Вид событий - по тексту события:\n");
  for (int k = 0; k < kEventKinds; ++k) {
    const auto kind = static_cast<EventKind>(k);
    text += "  " + EventKindName(kind) + ": ";
    const std::vector<std::string> texts = EventTextsOfKind(kind);
    for (std::size_t i = 0; i < texts.size(); ++i)
      text += (i == 0 ? "" : ", ") + Ru("«") + texts[i] + Ru("»");
    // The last kind also takes the texts no list names, so its list alone would be incomplete.
    if (kind == EventKind::kOther)
      text += Ru(" и любой другой");
    text += "\n";
  }
  return text;
}

std::string StatisticsTable(const EventStatistics& stats, StatisticsView view) {
  const std::vector<std::vector<std::string>> cells = StatisticsCells(stats, view);
  // The header row is there even with no events, so front() exists, and every row has as many
  // cells as the header. Windows-1251 has one byte per character, which makes size() the printed
  // width.
  std::vector<std::size_t> widths(cells.front().size(), 0);
  for (const auto& row : cells)
    for (std::size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], row[c].size());
  std::string text;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Labels are padded on the right, numbers on the left so that their digits line up: "12" in
      // a column 5 wide gets 3 blanks after the two that part the columns.
      const std::size_t pad = widths[c] - row[c].size();
      if (c == 0)
        line += row[c] + std::string(pad, ' ');
      else
        line += "  " + std::string(pad, ' ') + row[c];
    }
    text += line + "\n";
  }
  if (stats.undated != 0)
    text += Ru("Без даты (отметки о потере событий и др.): ") + Decimal(stats.undated) + "\n";
  if (view == StatisticsView::kByKind)
    text += KindsLegend();
  return text;
}

void AppendStatisticsCsv(ByteOutput& out, const EventStatistics& stats, StatisticsView view) {
  // Creating the writer puts out the byte-order mark, so this must come before anything else in
  // the file.
  CsvWriter csv(out);
  for (const auto& row : StatisticsCells(stats, view)) {
    for (const std::string& cell : row)
      csv.Cell(cell);
    csv.EndRow();
  }
  if (stats.undated != 0) {
    csv.Cell(Ru("Без даты")).Number(stats.undated);
    csv.EndRow();
  }
}

void AppendStatisticsCsv(ByteOutput& out, const std::vector<NamedStatistics>& tables,
                         std::string_view first_header, StatisticsView view) {
  // One writer serves all the tables, which keeps the byte-order mark single and at the start.
  CsvWriter csv(out);
  bool header = true;
  for (const NamedStatistics& table : tables) {
    const std::vector<std::vector<std::string>> cells = StatisticsCells(*table.stats, view);
    for (std::size_t r = 0; r < cells.size(); ++r) {
      // Row 0 is the header; it is the same for every table of one view, so only the first table's
      // is written.
      if (r == 0 && !header)
        continue;
      csv.Cell(r == 0 ? first_header : std::string_view(table.name));
      for (const std::string& cell : cells[r])
        csv.Cell(cell);
      csv.EndRow();
    }
    header = false;
    // Follows the table's total row, with the name first so that the row can still be told apart
    // by table.
    if (table.stats->undated != 0) {
      csv.Cell(table.name).Cell(Ru("Без даты")).Number(table.stats->undated);
      csv.EndRow();
    }
  }
}

}  // namespace journex
