/*
 * Drives a FilterPanel through clicks, direct settings and list positions, then checks which
 * controls end up checked, enabled or selected. Group boxes switch blocks of dependent controls on
 * and off, and Range, CheckedIn and ExpectEnabled let a test judge such a block as a whole. Each
 * test builds its own panel and depends on the order of its clicks, since a click toggles a box
 * and builds on the state left by earlier ones. The last test carries the panel's values through
 * FilterJournal and back into the lists.
 */
#include "filter/filter_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "filter/filter_engine.hpp"
#include "journal/journal_table.hpp"

namespace journex {
namespace {

// Both ends are included. The loop steps through the enumerators as integers, so a block must be
// numbered without gaps; a first above last gives an empty list.
std::vector<FilterControl> Range(FilterControl first, FilterControl last) {
  std::vector<FilterControl> controls;
  for (int c = first; c <= last; ++c)
    controls.push_back(static_cast<FilterControl>(c));
  return controls;
}

// Keeps enumerator order, so comparing the result with a one-element vector proves both that this
// box is checked and that the rest of the block is not.
std::vector<FilterControl> CheckedIn(const FilterPanel& panel, FilterControl first,
                                     FilterControl last) {
  std::vector<FilterControl> checked;
  for (FilterControl c : Range(first, last)) {
    if (panel.Checked(c))
      checked.push_back(c);
  }
  return checked;
}

void ExpectEnabled(const FilterPanel& panel, const std::vector<FilterControl>& controls,
                   bool enabled) {
  for (FilterControl c : controls)
    EXPECT_EQ(panel.Enabled(c), enabled) << "control " << c;
}

TEST(FilterPanel, StartUpState) {
  const FilterPanel panel(5, 3, 2024);
  for (int c = 0; c < kFilterControlCount; ++c) {
    const auto control = static_cast<FilterControl>(c);
    if (IsFilterCheckBox(control)) {
      EXPECT_FALSE(panel.Checked(control)) << c;
    }
    const bool group_box = c >= kBySystemBox && c <= kByEventBox;
    // Before a group is chosen the group boxes alone are enabled; the lists and the search button
    // are not.
    EXPECT_EQ(panel.Enabled(control), group_box) << c;
  }
  EXPECT_FALSE(panel.AnyFilterChosen());
  // Positions count from 0: day 5 is position 4, month 3 is position 2, and 2024 is 2024 - 2006 =
  // 18.
  EXPECT_EQ(panel.Position(kDateFromList), 4);
  EXPECT_EQ(panel.Position(kDateToList), 4);
  EXPECT_EQ(panel.Position(kMonthFromList), 2);
  EXPECT_EQ(panel.Position(kMonthToList), 2);
  EXPECT_EQ(panel.Position(kYearFromList), 18);
  EXPECT_EQ(FilterListItems(kYearToList)[18], "2024");
  EXPECT_EQ(panel.Position(kRpd1List), 0);
  EXPECT_EQ(panel.Position(kRpd2List), 1);

  // A year beyond the list selects nothing.
  EXPECT_EQ(FilterPanel(1, 1, 2100).Position(kYearFromList), -1);
  EXPECT_EQ(FilterPanel(1, 1, 2006).Position(kYearToList), 0);
}

TEST(FilterPanel, ListItems) {
  const auto& years = FilterListItems(kYearFromList);
  // Both end years count: 2099 - 2006 + 1 = 94.
  EXPECT_EQ(years.size(), 94u);
  EXPECT_EQ(years.front(), "2006");
  EXPECT_EQ(years.back(), "2099");
  const auto& rpd = FilterListItems(kRpd2List);
  ASSERT_EQ(rpd.size(), 192u);
  EXPECT_EQ(rpd[0], "01");
  // Numbers are padded to two digits, not three, so the text grows from "99" to "100" between
  // positions 98 and 99.
  EXPECT_EQ(rpd[98], "99");
  EXPECT_EQ(rpd[99], "100");
  EXPECT_EQ(rpd[191], "192");
  EXPECT_EQ(FilterListItems(kDateToList).back(), "31");
  EXPECT_EQ(FilterListItems(kMonthToList).front(), "01");
}

TEST(FilterPanel, SearchButtonFollowsTheGroups) {
  FilterPanel panel(1, 1, 2008);
  panel.Click(kByDateBox);
  EXPECT_TRUE(panel.Enabled(kRunSearchButton));
  panel.Click(kByZoneBox);
  EXPECT_TRUE(panel.Enabled(kRunSearchButton));
  // The date group goes while the zone group stays, so the button must depend on all groups and
  // not on the last box clicked.
  panel.Click(kByDateBox);
  EXPECT_TRUE(panel.Enabled(kRunSearchButton));
  EXPECT_TRUE(panel.AnyFilterChosen());
  panel.Click(kByZoneBox);
  EXPECT_FALSE(panel.Enabled(kRunSearchButton));
  EXPECT_FALSE(panel.AnyFilterChosen());
}

TEST(FilterPanel, EventGroupStartsWithOnLineOnly) {
  FilterPanel panel(1, 1, 2008);
  panel.Click(kByEventBox);
  ExpectEnabled(panel, Range(kOnLineBox, kAttentionBox), true);
  EXPECT_EQ(CheckedIn(panel, kOnLineBox, kAttentionBox), std::vector<FilterControl>{kOnLineBox});
  panel.Click(EventBox(kAlarm));
  // Choosing the alarm box did not clear the on-line box, so it takes a click of its own to leave
  // the alarm alone.
  panel.Click(kOnLineBox);
  EXPECT_EQ(CheckedIn(panel, kOnLineBox, kAttentionBox),
            std::vector<FilterControl>{EventBox(kAlarm)});
  panel.Click(kByEventBox);
  EXPECT_TRUE(CheckedIn(panel, kOnLineBox, kAttentionBox).empty());
  ExpectEnabled(panel, Range(kOnLineBox, kAttentionBox), false);
  // Choosing the group again starts from its default; the alarm chosen earlier is not remembered.
  panel.Click(kByEventBox);
  EXPECT_EQ(CheckedIn(panel, kOnLineBox, kAttentionBox), std::vector<FilterControl>{kOnLineBox});
}

TEST(FilterPanel, PartitionRules) {
  FilterPanel panel(1, 1, 2008);
  panel.Click(kByZoneBox);
  ExpectEnabled(panel, Range(kZoneAllBox, kZone16Box), true);
  EXPECT_EQ(CheckedIn(panel, kZoneAllBox, kZone16Box), std::vector<FilterControl>{kZone1Box});

  panel.Click(kZoneAllBox);
  // The range starts at kZone1Box, so the 16 counts the partitions without the "all" box.
  EXPECT_EQ(CheckedIn(panel, kZone1Box, kZone16Box).size(), 16u);
  panel.Click(ZoneBox(5));  // no rule of its own: "все разделы " stays checked
  EXPECT_TRUE(panel.Checked(kZoneAllBox));
  EXPECT_FALSE(panel.Checked(ZoneBox(5)));
  panel.Click(kZoneAllBox);  // unchecking leaves partition 1, not none
  EXPECT_EQ(CheckedIn(panel, kZoneAllBox, kZone16Box), std::vector<FilterControl>{kZone1Box});

  // Dropping the group with "все разделы " checked: every box ends unchecked.
  panel.Click(kZoneAllBox);
  panel.Click(kByZoneBox);
  EXPECT_TRUE(CheckedIn(panel, kZoneAllBox, kZone16Box).empty());
  ExpectEnabled(panel, Range(kZoneAllBox, kZone16Box), false);

  // Setting a box to the state it has runs nothing.
  panel.Click(kByZoneBox);
  panel.Click(ZoneBox(7));
  // Partition 7 without partition 1 differs from the group's default. If SetChecked ran the
  // group's rule again, partition 1 would come back.
  panel.Click(kZone1Box);
  panel.SetChecked(kByZoneBox, true);
  EXPECT_EQ(CheckedIn(panel, kZoneAllBox, kZone16Box), std::vector<FilterControl>{ZoneBox(7)});
}

TEST(FilterPanel, SystemSourceCascades) {
  FilterPanel panel(1, 1, 2008);
  panel.Click(kBySystemBox);
  ExpectEnabled(panel, {kPultBox, kRpuBox, kRpdBox, kGsmBox}, true);
  EXPECT_TRUE(panel.Checked(kPultBox));
  // Choosing the group does not enable this box, although it lies in the block that is checked as
  // disabled further down.
  EXPECT_FALSE(panel.Enabled(kUnit570Box));

  panel.Click(kRpuBox);
  EXPECT_EQ(CheckedIn(panel, kRpu1Box, kRpu4Box), std::vector<FilterControl>{kRpu1Box});
  // Moves the choice from RPU 1 to RPU 3, so that the reset after the two clicks on kRpuBox can be
  // seen.
  panel.Click(RpuBox(3));
  panel.Click(kRpu1Box);
  panel.Click(kRpuBox);
  panel.Click(kRpuBox);  // again: RPU 1 only, whatever was chosen before
  EXPECT_EQ(CheckedIn(panel, kRpu1Box, kRpu4Box), std::vector<FilterControl>{kRpu1Box});
  panel.Click(RpuBox(2));

  panel.Click(kRpdBox);
  ExpectEnabled(panel, {kRpdFromLabel, kRpd1List, kRpdToLabel, kRpd2List}, true);
  // Differs from the starting position 0, so that a list reset by the cascade would show.
  panel.SetPosition(kRpd1List, 9);

  // Unchecking the group unchecks Rpu and Rpd, whose rules then run too.
  panel.Click(kBySystemBox);
  for (FilterControl c : {kPultBox, kRpuBox, kRpdBox, kGsmBox, kRpu1Box, kRpu4Box})
    EXPECT_FALSE(panel.Checked(c)) << c;
  // Covers RPU 2 and 3 as well, which the loop above leaves out; RPU 2 was checked before the
  // group was dropped.
  EXPECT_TRUE(CheckedIn(panel, kRpu1Box, kRpu4Box).empty());
  ExpectEnabled(panel, Range(kPultBox, kUnit570Box), false);
  EXPECT_EQ(panel.Position(kRpd1List), 9);  // lists keep their selection
  EXPECT_FALSE(panel.Enabled(kRunSearchButton));

  // A disabled box ignores clicks.
  panel.Click(kGsmBox);
  EXPECT_FALSE(panel.Checked(kGsmBox));
}

TEST(FilterPanel, PeriodListsKeepTheirSelection) {
  FilterPanel panel(20, 6, 2007);
  panel.Click(kByDateBox);
  ExpectEnabled(panel, Range(kDateFromList, kYearToList), true);
  panel.SetPosition(kDateFromList, 0);
  panel.Click(kByDateBox);
  ExpectEnabled(panel, Range(kDateFromList, kYearToList), false);
  panel.Click(kByDateBox);
  EXPECT_EQ(panel.Position(kDateFromList), 0);
  EXPECT_EQ(panel.Position(kDateToList), 19);
  // Twelve months take positions 0 to 11, so 12 is the first one refused.
  EXPECT_THROW(panel.SetPosition(kMonthToList, 12), std::out_of_range);
}

TEST(FilterPanel, CriteriaAndNormalisedEndsRoundTrip) {
  FilterPanel panel(20, 5, 2008);
  panel.Click(kByDateBox);
  panel.SetPosition(kDateToList, 9);  // from 20.05.2008 to 10.05.2008
  panel.Click(kBySystemBox);
  panel.Click(kRpdBox);
  // Position 9 is RPD 10 and position 4 is RPD 5, so this range is reversed, like the period.
  panel.SetPosition(kRpd1List, 9);
  panel.SetPosition(kRpd2List, 4);
  panel.Click(kByZoneBox);
  panel.Click(ZoneBox(12));

  FilterCriteria criteria = panel.Criteria();
  EXPECT_TRUE(criteria.by_system && criteria.pult && criteria.rpd && !criteria.rpu);
  // zone[i] stands for partition i + 1: zone[0] was checked by choosing the group, zone[11] by the
  // click on partition 12.
  EXPECT_TRUE(criteria.by_zone && criteria.zone[0] && criteria.zone[11] && !criteria.zone[1]);
  EXPECT_EQ(criteria.period_from, (CalendarDate{2008, 5, 20}));
  // Criteria hands the ends over as they were set, even with the last before the first.
  EXPECT_EQ(criteria.period_to, (CalendarDate{2008, 5, 10}));
  EXPECT_EQ(criteria.rpd_first, 10);
  EXPECT_EQ(criteria.rpd_last, 5);
  EXPECT_FALSE(criteria.by_event);

  JournalTable report;
  // An empty journal is enough here, because the test looks at the ends of the ranges and not at
  // the rows found.
  FilterJournal(JournalTable(), criteria, report);
  panel.TakeNormalised(criteria);
  // The earlier end has been raised to the start: 10.05.2008 became 20.05.2008, position 19, and
  // RPD 5 became RPD 10, position 9.
  EXPECT_EQ(panel.Position(kDateToList), 19);
  EXPECT_EQ(panel.Position(kRpd2List), 9);
  EXPECT_EQ(panel.Position(kMonthToList), 4);
  EXPECT_EQ(panel.Position(kYearToList), 2);
}

}  // namespace
}  // namespace journex
