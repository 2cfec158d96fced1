#include "filter/filter_engine.hpp"

#include <optional>
#include <vector>

#include "files/commands.hpp"
#include "journal/text.hpp"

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

// The number whose decimal text (as Decimal writes it: no sign but a
// minus, no leading zero) is exactly `text`; nothing for any other text.
// The source cell matches "РПД №" + k for the k it names and no other, so
// the range test reads k once instead of trying every number of the range.
std::optional<long long> DecimalValue(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 18 || (digits[0] == '0' && (digits.size() > 1 || negative)))
    return std::nullopt;
  long long value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9')
      return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return negative ? -value : value;
}

const std::string& Cell(const TableRow& row, Column column) {
  return row[static_cast<std::size_t>(column)];
}

bool SystemSourceAdmits(const TableRow& row, const FilterCriteria& c) {
  static const std::string pult = Ru("пульт");
  static const std::string gsm = "GSM";
  static const std::string rpu_prefix = Ru("РПУ №");
  static const std::string rpd_prefix = Ru("РПД №");
  const std::string& area = Cell(row, kAreaColumn);
  const std::string& source = Cell(row, kSourceColumn);
  if (c.pult && (area == pult || source == pult))
    return true;
  if (c.rpu) {
    for (int i = 0; i < kRpuCount; ++i) {
      if (c.rpu_number[static_cast<std::size_t>(i)] && source == rpu_prefix + Decimal(i + 1))
        return true;
    }
  }
  if (c.rpd && source.starts_with(rpd_prefix)) {
    const std::optional<long long> k =
        DecimalValue(std::string_view(source).substr(rpd_prefix.size()));
    if (k && *k >= c.rpd_from + 1LL && *k <= c.rpd_to + 1LL)
      return true;
  }
  return c.gsm && source == gsm;
}

bool PartitionAdmits(const TableRow& row, const FilterCriteria& c) {
  static const std::string prefix = Ru("раздел №");
  const std::string key = PartitionKeyOf(Cell(row, kAreaColumn));
  if (key.empty())
    return false;
  for (int p = 1; p <= kZoneCount; ++p) {
    if (!c.zone[static_cast<std::size_t>(p - 1)])
      continue;
    const std::string name = prefix + Decimal(p);
    if (key == name || key == name + " ")
      return true;
  }
  return false;
}

// A day of the period: list positions turned into numbers in 64 bits, so
// that no position can overflow.
struct PeriodDay {
  long long year, month, day;
};

// Year, month, day compared in that order.
bool NotBefore(const PeriodDay& a, const PeriodDay& b) {
  if (a.year != b.year)
    return a.year > b.year;
  if (a.month != b.month)
    return a.month > b.month;
  return a.day >= b.day;
}

bool PeriodAdmits(const TableRow& row, const FilterCriteria& c) {
  const std::string& cell = Cell(row, kDateColumn);
  CellDate date;
  if (cell.empty() || cell == " " || !ReadCellDate(cell, date))
    return false;
  if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12)
    return false;
  const PeriodDay day{date.year, date.month, date.day};
  const PeriodDay from{c.year_from + 6LL, c.month_from + 1LL, c.day_from + 1LL};
  const PeriodDay to{c.year_to + 6LL, c.month_to + 1LL, c.day_to + 1LL};
  return NotBefore(day, from) && NotBefore(to, day);
}

bool EventTypeAdmits(const TableRow& row, const FilterCriteria& c) {
  const auto& tests = EventTypeTests();
  for (int i = 0; i < kEventTypeCount; ++i) {
    if (!c.event[static_cast<std::size_t>(i)])
      continue;
    const EventTypeTest& test = tests[static_cast<std::size_t>(i)];
    const std::string& cell = Cell(row, test.column);
    for (const std::string& text : test.texts) {
      if (cell == text)
        return true;
    }
  }
  return false;
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

std::string PartitionKeyOf(std::string_view area) {
  static const std::string word = Ru("раздел");
  if (area.size() < 9 || area.substr(0, word.size()) != word)
    return {};
  const std::size_t bracket = area.find('(');
  if (bracket == std::string_view::npos)
    return std::string(area);
  // The character just before "(" is dropped; the word check above makes
  // sure there is one.
  return std::string(area.substr(0, bracket - 1));
}

void NormaliseRpdRange(FilterCriteria& c) {
  if (c.rpd_from > c.rpd_to)
    c.rpd_to = c.rpd_from;
}

void NormalisePeriod(FilterCriteria& c) {
  if (c.year_from > c.year_to)
    c.year_to = c.year_from;
  if (c.month_from > c.month_to && c.year_to == c.year_from)
    c.month_to = c.month_from;
  if (c.day_from > c.day_to && c.month_to == c.month_from && c.year_to == c.year_from)
    c.day_to = c.day_from;
}

bool ReadCellDate(std::string_view cell, CellDate& date) {
  if (cell.size() < 8)
    return false;
  int values[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char hi = cell[static_cast<std::size_t>(3 * i)];
    const char lo = cell[static_cast<std::size_t>(3 * i + 1)];
    if (!IsDigit(hi) || !IsDigit(lo))
      return false;
    values[i] = (hi - '0') * 10 + (lo - '0');
  }
  date = {values[0], values[1], values[2]};
  return true;
}

bool RowAdmitted(const TableRow& row, const FilterCriteria& c) {
  return (c.by_system && SystemSourceAdmits(row, c)) || (c.by_zone && PartitionAdmits(row, c)) ||
         (c.by_date && PeriodAdmits(row, c)) || (c.by_event && EventTypeAdmits(row, c));
}

void FilterJournal(const JournalTable& journal, FilterCriteria& criteria, JournalTable& report) {
  if (criteria.by_system && criteria.rpd)
    NormaliseRpdRange(criteria);
  if (criteria.by_date)
    NormalisePeriod(criteria);

  // Each admitted row is collected once, as soon as one criterion admits
  // it; rows are visited in order, so the list is in journal order.
  std::vector<int> admitted;
  for (int r = 1; r < journal.RowCount(); ++r) {
    if (RowAdmitted(journal.Row(r), criteria))
      admitted.push_back(r);
  }

  const int n = static_cast<int>(admitted.size());
  report.SetRowCount(n + 1 < 2 ? 2 : n + 1);
  report.Row(0) = JournalHeader();
  if (n == 0) {
    report.Row(1) = journal.Row(0);
  } else {
    for (int i = 1; i <= n; ++i)
      report.Row(i) = journal.Row(admitted[static_cast<std::size_t>(i - 1)]);
  }
  for (int i = 1; i < report.RowCount(); ++i)
    report.SetCell(kNumberColumn, i, "   " + Decimal(i));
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
