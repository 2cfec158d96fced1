#include "filter/filter_engine.hpp"

#include <optional>
#include <vector>

#include "files/save_open.hpp"
#include "base/text.hpp"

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
      ReadPlainDecimal(source.substr(texts.rpd_prefix.size()), k) && k >= c.rpd_from + 1LL &&
      k <= c.rpd_to + 1LL)
    return true;
  return c.gsm && source == texts.gsm;
}

// PartitionKeyOf without copying: a view into the cell.
std::string_view PartitionKeyView(std::string_view area) {
  static const std::string word = Ru("раздел");
  if (area.size() < 9 || area.substr(0, word.size()) != word)
    return {};
  const std::size_t bracket = area.find('(');
  if (bracket == std::string_view::npos)
    return area;
  // The character just before "(" is dropped; the word check above makes
  // sure there is one.
  return area.substr(0, bracket - 1);
}

bool PartitionAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const std::string_view key = PartitionKeyView(t.Cell(kAreaColumn, r));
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

bool PeriodAdmits(const JournalTable& t, int r, const FilterCriteria& c) {
  const std::string_view cell = t.Cell(kDateColumn, r);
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

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

std::string PartitionKeyOf(std::string_view area) {
  return std::string(PartitionKeyView(area));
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
