#include "filter/filter_engine.hpp"

#include <optional>
#include <vector>

#include "base/text.hpp"
#include "files/save_open.hpp"
#include "journal/event_time.hpp"
#include "journal/vocabulary.hpp"

namespace journex {
namespace {

struct EventTypeTest {
  Column column;
  std::vector<std::string> texts;
};

// What each event-type box admits: whole cell texts of one column.
const std::array<EventTypeTest, kEventTypeCount>& EventTypeTests() {
  static const std::array<EventTypeTest, kEventTypeCount> tests = {{
      {kEventColumn, {Ru("Взят"), Ru("Взят #"), Ru("Взят автоматически")}},
      {kEventColumn, {Ru("Снят")}},
      {kDetailColumn, {Ru("Тревога:")}},
      {kDetailColumn, {Ru("Пожар:")}},
      {kDetailColumn, {Ru("Неисправность питания:")}},
      {kDetailColumn, {Ru("Вскрытие:")}},
      {kDetailColumn, {Ru("Блокировка радиоканала")}},
      {kDetailColumn, {Ru("Нет связи:")}},
      {kDetailColumn, {Ru("Неисправность общая:")}},
      {kDetailColumn, {Ru("Восстановление питания:")}},
      {kDetailColumn, {Ru("Восстановление вскрытия:")}},
      {kDetailColumn, {Ru("Восстановление радиоканала:")}},
      {kDetailColumn, {Ru("Восстановление связи:")}},
      {kDetailColumn, {Ru("Восстановление неисправности:")}},
      {kDetailColumn, {Ru("Внимание:")}},
  }};
  return tests;
}

// The texts a criterion compares with, made once.
struct SourceTexts {
  std::string pult = Ru("пульт");
  std::string gsm = "GSM";
  std::string rpd_prefix = Ru("РПД №");
  std::array<std::string, kRpuCount> rpu;
  // "раздел №p" for partition p (index p - 1).
  std::array<std::string, kZoneCount> zone;

  SourceTexts() {
    for (int i = 0; i < kRpuCount; ++i)
      rpu[static_cast<std::size_t>(i)] = Ru("РПУ №") + Decimal(i + 1);
    for (int p = 1; p <= kZoneCount; ++p)
      zone[static_cast<std::size_t>(p - 1)] = Ru("раздел №") + Decimal(p);
  }
};

const SourceTexts& Texts() {
  static const SourceTexts texts;
  return texts;
}

// The number k of a text written exactly as Decimal(k) writes it (no
// leading zeros, no plus sign, "0" for nought).
bool ReadPlainDecimal(std::string_view text, long long& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 10 || (digits[0] == '0' && (digits.size() > 1 || negative)))
    return false;
  value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9')
      return false;
    value = value * 10 + (ch - '0');
  }
  if (negative)
    value = -value;
  return true;
}

bool SystemSourceAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const SourceTexts& texts = Texts();
  const std::string_view source = t.Cell(kSourceColumn, r);
  if (c.pult && (t.Cell(kAreaColumn, r) == texts.pult || source == texts.pult))
    return true;
  if (c.rpu) {
    for (int i = 0; i < kRpuCount; ++i) {
      if (c.rpu_number[static_cast<std::size_t>(i)] &&
          source == texts.rpu[static_cast<std::size_t>(i)])
        return true;
    }
  }
  // The source is "РПД №" followed by one of the numbers of the range.
  long long k = 0;
  if (c.rpd && source.substr(0, texts.rpd_prefix.size()) == texts.rpd_prefix &&
      ReadPlainDecimal(source.substr(texts.rpd_prefix.size()), k) && k >= c.rpd_first &&
      k <= c.rpd_last)
    return true;
  return c.gsm && source == texts.gsm;
}

bool PartitionAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const std::string_view key = PartitionKeyOf(t.Cell(kAreaColumn, r));
  if (key.empty())
    return false;
  // The key is "раздел №p" or "раздел №p " for a chosen partition p.
  const std::string_view name = key.back() == ' ' ? key.substr(0, key.size() - 1) : key;
  for (int p = 1; p <= kZoneCount; ++p) {
    if (c.zone[static_cast<std::size_t>(p - 1)] &&
        name == Texts().zone[static_cast<std::size_t>(p - 1)])
      return true;
  }
  return false;
}

// The date cell's day, month and year, read where they stand whatever lies
// between them; a cell without them, or with a day or month no calendar
// has, never lies in a period.
bool PeriodAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const std::optional<EventTime> date = ParseEventTime(t.Cell(kDateColumn, r), EventTimeParts::kDate);
  if (!date || date->day < 1 || date->day > 31 || date->month < 1 || date->month > 12)
    return false;
  const CalendarDate day = CalendarDateOf(*date);
  return c.period_from <= day && day <= c.period_to;
}

bool EventTypeAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const auto& tests = EventTypeTests();
  for (int i = 0; i < kEventTypeCount; ++i) {
    if (!c.event[static_cast<std::size_t>(i)])
      continue;
    const EventTypeTest& test = tests[static_cast<std::size_t>(i)];
    const std::string_view cell = t.Cell(test.column, r);
    for (const std::string& text : test.texts) {
      if (cell == text)
        return true;
    }
  }
  return false;
}

}  // namespace

void NormaliseRpdRange(FilterCriteria& c) {
  if (c.rpd_first > c.rpd_last)
    c.rpd_last = c.rpd_first;
}

void NormalisePeriod(FilterCriteria& c) {
  CalendarDate& from = c.period_from;
  CalendarDate& to = c.period_to;
  if (from.year > to.year)
    to.year = from.year;
  if (from.month > to.month && to.year == from.year)
    to.month = from.month;
  if (from.day > to.day && to.month == from.month && to.year == from.year)
    to.day = from.day;
}

int EventTypeOfLine(std::string_view line) {
  std::array<std::string_view, 6> cells;
  std::size_t start = 0;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::size_t end = line.find(kSeparator, start);
    if (end == std::string_view::npos)
      return kSeveralEventTypes;
    cells[c] = line.substr(start, end - start);
    start = end + 1;
  }
  if (start != line.size())
    return kSeveralEventTypes;
  int found = -1;
  const auto& tests = EventTypeTests();
  for (int i = 0; i < kEventTypeCount; ++i) {
    const EventTypeTest& test = tests[static_cast<std::size_t>(i)];
    const std::string_view cell = cells[static_cast<std::size_t>(test.column - 1)];
    for (const std::string& text : test.texts) {
      if (cell == text) {
        if (found >= 0)
          return kSeveralEventTypes;
        found = i;
        break;
      }
    }
  }
  return found;
}

bool RowAdmitted(const JournalTable& journal, int row, const FilterCriteria& c) {
  return (c.by_system && SystemSourceAdmits(journal, row, c)) ||
         (c.by_zone && PartitionAdmits(journal, row, c)) ||
         (c.by_date && PeriodAdmits(journal, row, c)) ||
         (c.by_event && EventTypeAdmits(journal, row, c));
}

void FilterJournal(const JournalTable& journal, FilterCriteria& criteria, JournalTable& report) {
  if (criteria.by_system && criteria.rpd)
    NormaliseRpdRange(criteria);
  if (criteria.by_date)
    NormalisePeriod(criteria);

  // A fresh table: the header row, and nothing left of an earlier search.
  // Each admitted row is added once, as soon as one criterion admits it;
  // rows are visited in order, so the result is in journal order. Rows are
  // shared with the journal rather than copied where they can be.
  report = JournalTable();
  report.SetRowCount(1);
  report.ReserveRows(journal.RowCount());
  for (int r = 1; r < journal.RowCount(); ++r) {
    if (RowAdmitted(journal, r, criteria))
      report.AppendCopy(journal, r);
  }
  if (report.RowCount() == 1) {
    report.SetRowCount(2);
    report.CopyData(journal, 0, 1);
  }
  report.NumberRows(3);
}

std::string SearchRunningStatus() {
  return Ru("Идет поиск событий с заданными параметрами...");
}

std::string SearchResultStatus(const JournalTable& report) {
  if (IsEmptySearchResult(report))
    return Ru("После фильтрации найдено 0 событий");
  return Ru("После фильтрации найдено ") + Decimal(report.RowCount() - 1) + Ru(" событий");
}

}  // namespace journex
