// The filter panel without widgets: check states, enabled states and list
// positions of its controls, and the rules that keep them consistent. The
// desktop panel binds its widgets to this object and forwards the user's
// clicks and list choices; the search reads Criteria() and hands the
// normalised ends back with TakeNormalised().
#pragma once

#include <array>
#include <string>
#include <vector>

#include "filter/filter_criteria.hpp"

namespace journex {

// Every control of the panel that has a state. The partition boxes and the
// event-type boxes are contiguous runs: ZoneBox(p), EventBox(type).
enum FilterControl : int {
  // Group chooser.
  kBySystemBox = 0,
  kByZoneBox,
  kByDateBox,
  kByEventBox,
  kRunSearchButton,
  // Box "по разделам".
  kZoneAllBox,
  kZone1Box,
  kZone16Box = kZone1Box + kZoneCount - 1,
  // Box "по типу:".
  kOnLineBox,
  kAttentionBox = kOnLineBox + kEventTypeCount - 1,
  // Box "системные".
  kPultBox,
  kRpuBox,
  kRpu1Box,
  kRpu4Box = kRpu1Box + kRpuCount - 1,
  kRpdBox,
  kRpdFromLabel,
  kRpd1List,
  kRpdToLabel,
  kRpd2List,
  kGsmBox,
  kUnit570Box,
  // Box "за период".
  kDateFromList,
  kMonthFromList,
  kYearFromList,
  kDateToList,
  kMonthToList,
  kYearToList,
  kFilterControlCount,
};

constexpr FilterControl ZoneBox(int partition) {  // partition 1 to 16
  return static_cast<FilterControl>(kZone1Box + partition - 1);
}
constexpr FilterControl EventBox(EventType type) {
  return static_cast<FilterControl>(kOnLineBox + static_cast<int>(type));
}
constexpr FilterControl RpuBox(int number) {  // 1 to 4
  return static_cast<FilterControl>(kRpu1Box + number - 1);
}

bool IsFilterCheckBox(FilterControl control);
bool IsFilterList(FilterControl control);

// The items of a list control (Windows-1251): days "01".."31", months
// "01".."12", years "2006".."2099", RPD numbers "01".."99", "100".."192".
const std::vector<std::string>& FilterListItems(FilterControl list);

// What a list position stands for: the RPD number, and the day of a period
// from the positions of its day, month and year lists. A list without a
// selection (-1) stands for the value before its first item.
int RpdNumberAt(int position);
CalendarDate PeriodDateAt(int day_position, int month_position, int year_position);

class FilterPanel {
 public:
  // The start-up state for today's date: nothing checked, every control
  // inside the group boxes disabled, the search button disabled, the period
  // lists at today (a year outside the list selects nothing), RPD "01" to
  // "02".
  FilterPanel(int day, int month, int year);

  bool Checked(FilterControl box) const { return checked_[box]; }
  bool Enabled(FilterControl control) const { return enabled_[control]; }
  int Position(FilterControl list) const { return position_[list]; }

  // Sets a check box. When its state changes, its rule runs, and so do the
  // rules of the boxes that rule changes in turn; setting a box to the state
  // it has runs nothing. The program's own changes go through here too, so
  // the state of a disabled box can change.
  void SetChecked(FilterControl box, bool checked);
  // A user's click: toggles an enabled check box; a disabled one ignores it.
  void Click(FilterControl box);

  // Selects a list item (-1: none). Lists have no rules.
  void SetPosition(FilterControl list, int position);

  // True when a group is chosen (ByZone, ByDate, ByEvent, BySystem).
  bool AnyFilterChosen() const;

  // The criteria the panel shows, as values.
  FilterCriteria Criteria() const;
  // Shows the ends that the search normalised: Rpd2, YearTo, MonthTo,
  // DateTo, at the positions of their values.
  void TakeNormalised(const FilterCriteria& criteria);

 private:
  void RunRule(FilterControl box, bool checked);
  void EnableRange(FilterControl first, FilterControl last, bool enabled);
  void CheckRange(FilterControl first, FilterControl last, bool checked);

  std::array<bool, kFilterControlCount> checked_{};
  std::array<bool, kFilterControlCount> enabled_{};
  std::array<int, kFilterControlCount> position_{};
};

}  // namespace journex
