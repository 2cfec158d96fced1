/*
 * Keeps the check, enabled and position state of the filter controls in three arrays indexed by
 * FilterControl and applies the rules that link them. A click passes through Click to SetChecked,
 * which stores the new state and calls RunRule. A rule enables dependent controls directly but
 * checks boxes through SetChecked again, so rules cascade and stop where a box already has the
 * wanted state. List choices go to SetPosition, which triggers no rule. Criteria turns checks and
 * positions into values, and TakeNormalised converts the normalised ends back into positions.
 */
#include "filter/filter_panel.hpp"

#include <stdexcept>

#include "base/text.hpp"

namespace journex {
namespace {

std::vector<std::string> TwoDigitItems(int last) {
  std::vector<std::string> items;
  for (int i = 1; i <= last; ++i)
    items.push_back(i < 10 ? "0" + Decimal(i) : Decimal(i));
  return items;
}

std::vector<std::string> YearItems() {
  std::vector<std::string> items;
  for (int year = kFirstListYear; year <= kLastListYear; ++year)
    items.push_back(Decimal(year));
  return items;
}

bool IsDayList(FilterControl c) {
  return c == kDateFromList || c == kDateToList;
}
bool IsMonthList(FilterControl c) {
  return c == kMonthFromList || c == kMonthToList;
}
bool IsYearList(FilterControl c) {
  return c == kYearFromList || c == kYearToList;
}

// Position of `value` in a list starting at `first` with `count` items, -1
// outside it.
int PositionOf(int value, int first, int count) {
  const int position = value - first;
  return position >= 0 && position < count ? position : -1;
}

}  // namespace

int RpdNumberAt(int position) {
  return position + 1;
}

// No calendar check is made: positions 30, 1 and 0 give day 31 of month 2 of the first list year.
CalendarDate PeriodDateAt(int day_position, int month_position, int year_position) {
  return {kFirstListYear + year_position, month_position + 1, day_position + 1};
}

bool IsFilterList(FilterControl c) {
  return c == kRpd1List || c == kRpd2List || (c >= kDateFromList && c <= kYearToList);
}

bool IsFilterCheckBox(FilterControl c) {
  return c >= 0 && c < kFilterControlCount && c != kRunSearchButton && c != kRpdFromLabel &&
         c != kRpdToLabel && !IsFilterList(c);
}

// The lists are built once, on first use, so the returned reference stays valid for later calls.
// SetPosition relies on the throw to reject controls that are not lists.
const std::vector<std::string>& FilterListItems(FilterControl list) {
  static const std::vector<std::string> days = TwoDigitItems(31);
  static const std::vector<std::string> months = TwoDigitItems(12);
  static const std::vector<std::string> years = YearItems();
  static const std::vector<std::string> rpd = TwoDigitItems(kRpdNumbers);
  if (IsDayList(list))
    return days;
  if (IsMonthList(list))
    return months;
  if (IsYearList(list))
    return years;
  if (list == kRpd1List || list == kRpd2List)
    return rpd;
  throw std::invalid_argument("not a list of the filter panel");
}

FilterPanel::FilterPanel(int day, int month, int year) {
  // Only the group chooser is enabled at start-up.
  for (FilterControl c : {kBySystemBox, kByZoneBox, kByDateBox, kByEventBox})
    enabled_[c] = true;
  const int day_position = PositionOf(day, 1, 31);
  const int month_position = PositionOf(month, 1, 12);
  // With lists from 2006 to 2099 the count is 94; 2024 gives position 18 and 2005 gives -1.
  const int year_position = PositionOf(year, kFirstListYear, kLastListYear - kFirstListYear + 1);
  position_[kDateFromList] = position_[kDateToList] = day_position;
  position_[kMonthFromList] = position_[kMonthToList] = month_position;
  position_[kYearFromList] = position_[kYearToList] = year_position;
  position_[kRpd1List] = 0;
  position_[kRpd2List] = 1;
}

void FilterPanel::SetChecked(FilterControl box, bool checked) {
  if (!IsFilterCheckBox(box))
    throw std::invalid_argument("not a check box of the filter panel");
  if (checked_[box] == checked)
    return;
  // AnyFilterChosen, called from the rule, reads checked_, so the new state has to be stored
  // first.
  checked_[box] = checked;
  RunRule(box, checked);
}

void FilterPanel::Click(FilterControl box) {
  if (IsFilterCheckBox(box) && enabled_[box])
    SetChecked(box, !checked_[box]);
}

void FilterPanel::SetPosition(FilterControl list, int position) {
  // The size is made signed because comparing -1 with an unsigned size would turn it into a huge
  // number and refuse "no selection".
  const int count = static_cast<int>(FilterListItems(list).size());
  if (position < -1 || position >= count)
    throw std::out_of_range("list position beyond the list");
  position_[list] = position;
}

bool FilterPanel::AnyFilterChosen() const {
  return checked_[kByZoneBox] || checked_[kByDateBox] || checked_[kByEventBox] ||
         checked_[kBySystemBox];
}

void FilterPanel::EnableRange(FilterControl first, FilterControl last, bool enabled) {
  for (int c = first; c <= last; ++c)
    enabled_[c] = enabled;
}

// Goes through SetChecked in ascending enum order, so box rules run on the way and a later box in
// the range can override what an earlier rule set.
void FilterPanel::CheckRange(FilterControl first, FilterControl last, bool checked) {
  for (int c = first; c <= last; ++c)
    SetChecked(static_cast<FilterControl>(c), checked);
}

void FilterPanel::RunRule(FilterControl box, bool checked) {
  switch (box) {
    case kBySystemBox:
    case kByZoneBox:
    case kByDateBox:
    case kByEventBox:
      enabled_[kRunSearchButton] = AnyFilterChosen();
      break;
    default:
      break;
  }
  static constexpr FilterControl kSystemBoxes[] = {kPultBox, kRpuBox, kRpdBox, kGsmBox};
  switch (box) {
    case kBySystemBox:
      for (FilterControl c : kSystemBoxes)
        enabled_[c] = checked;
      if (checked) {
        SetChecked(kPultBox, true);
      } else {
        // Clearing the RPU and RPD boxes runs their rules, which also clear or disable the
        // controls below them.
        for (FilterControl c : kSystemBoxes)
          SetChecked(c, false);
      }
      break;
    case kByZoneBox:
      EnableRange(kZoneAllBox, kZone16Box, checked);
      if (checked) {
        SetChecked(kZoneAllBox, false);
        SetChecked(kZone1Box, true);
        CheckRange(ZoneBox(2), kZone16Box, false);
      } else {
        // kZoneAllBox comes first in the range: if it was checked, its rule leaves zone 1 checked,
        // and the rest of the range then clears that too. Clearing it last would leave zone 1
        // checked.
        CheckRange(kZoneAllBox, kZone16Box, false);
      }
      break;
    case kByDateBox:
      // Only the enabled states change; the chosen period stays in the lists while the group is
      // off.
      EnableRange(kDateFromList, kYearToList, checked);
      break;
    case kByEventBox:
      EnableRange(kOnLineBox, kAttentionBox, checked);
      if (checked) {
        SetChecked(kOnLineBox, true);
      } else {
        CheckRange(kOnLineBox, kAttentionBox, false);
      }
      break;
    case kZoneAllBox:
      if (checked) {
        CheckRange(kZone1Box, kZone16Box, true);
      } else {
        SetChecked(kZone1Box, true);
        CheckRange(ZoneBox(2), kZone16Box, false);
      }
      break;
    case kRpuBox:
      EnableRange(kRpu1Box, kRpu4Box, checked);
      if (checked) {
        SetChecked(kRpu1Box, true);
        CheckRange(RpuBox(2), kRpu4Box, false);
      } else {
        CheckRange(kRpu1Box, kRpu4Box, false);
      }
      break;
    case kRpdBox:
      EnableRange(kRpdFromLabel, kRpd2List, checked);
      break;
    default:
      break;  // the other boxes only change the criteria
  }
}

FilterCriteria FilterPanel::Criteria() const {
  FilterCriteria c;
  c.by_system = checked_[kBySystemBox];
  c.pult = checked_[kPultBox];
  c.rpu = checked_[kRpuBox];
  for (int i = 1; i <= kRpuCount; ++i)
    c.rpu_number[static_cast<std::size_t>(i - 1)] = checked_[RpuBox(i)];
  c.rpd = checked_[kRpdBox];
  // Filled in whether or not the RPD box is checked, so c.rpd tells if the numbers count; a list
  // without a selection gives 0.
  c.rpd_first = RpdNumberAt(position_[kRpd1List]);
  c.rpd_last = RpdNumberAt(position_[kRpd2List]);
  c.gsm = checked_[kGsmBox];
  c.by_zone = checked_[kByZoneBox];
  for (int p = 1; p <= kZoneCount; ++p)
    c.zone[static_cast<std::size_t>(p - 1)] = checked_[ZoneBox(p)];
  c.by_date = checked_[kByDateBox];
  c.period_from =
      PeriodDateAt(position_[kDateFromList], position_[kMonthFromList], position_[kYearFromList]);
  c.period_to = PeriodDateAt(position_[kDateToList], position_[kMonthToList], position_[kYearToList]);
  c.by_event = checked_[kByEventBox];
  for (int t = 0; t < kEventTypeCount; ++t)
    c.event[static_cast<std::size_t>(t)] = checked_[EventBox(static_cast<EventType>(t))];
  return c;
}

// Subtracts what Criteria added: RPD number 2 goes to position 1, January to 0. A value beyond its
// list makes SetPosition throw, and the ends set before it stay changed.
void FilterPanel::TakeNormalised(const FilterCriteria& criteria) {
  SetPosition(kRpd2List, criteria.rpd_last - 1);
  SetPosition(kYearToList, criteria.period_to.year - kFirstListYear);
  SetPosition(kMonthToList, criteria.period_to.month - 1);
  SetPosition(kDateToList, criteria.period_to.day - 1);
}

}  // namespace journex
