/*
 * Checks how event lines are read as times, ordered, compared unit by unit and sorted into dated
 * lines and marker lines. The texts are read by position, with two digits per unit, so many cases
 * vary a single character or length. Failure takes two forms: the Parse functions return an empty
 * optional, while ReadEventTimestamp, EventDateKey and IsLostEventsMarker throw ErrorReport.
 */
#include "journal/event_time.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {
namespace {

TEST(Timestamp, ReadsSixUnitsFromFixedPositions) {
  // Digits are not checked against the calendar or clock: month 13, hour 25 and second 61 pass.
  // EventTime lists the year first, the text the day.
  EXPECT_EQ(ReadEventTimestamp("13.13.07R25:61:61"), (EventTime{7, 13, 13, 25, 61, 61}));
  EXPECT_EQ(ReadEventTimestamp("05.04.07*12:30:00*tail"),
            ReadEventTimestamp("05.04.07R12:30:00R" + Ru("Взят") + "R"));
}

TEST(Timestamp, UnreadableTextsAreErrorReports) {
  // In turn: one digit short, units shifted by one-digit day and month, a lost-events marker, no
  // date, and blanks where the hour belongs.
  for (const std::string& text : {std::string("05.04.07R12:30:0"), std::string("1.3.07R12:30:00R"),
                                  std::string(" R!!!R") + Ru("ВОЗМОЖНА") + "R",
                                  std::string("R12:30:00"), std::string("05.04.07R  :30:00")}) {
    EXPECT_THROW(ReadEventTimestamp(text), ErrorReport) << text;
  }
}

TEST(Timestamp, OrderAndFirstDifference) {
  struct Case {
    const char* a;
    const char* b;
    bool not_later;
    TimestampDifference diff;
  };
  // Units are compared from the year down to the second, and the first that differs is reported
  // with both values: 28.02 against 01.03 gives month 2 and 3, though day and hour differ too.
  // Years stay two-digit numbers, so 99 is later than 00. With no difference the seconds are
  // reported.
  const Case cases[] = {
      {"15.03.07R10:00:00R", "20.03.07R08:00:00R", true, {kDay, 15, 20}},
      {"31.12.06R23:59:59R", "01.01.07R00:00:01R", true, {kYear, 6, 7}},
      {"31.12.99R23:59:59", "01.01.00R00:00:00", false, {kYear, 99, 0}},
      {"05.04.07R12:30:07RA", "05.04.07R12:30:07RB", true, {kSecond, 7, 7}},
      {"28.02.07R23:10:05R", "01.03.07R00:20:00R", true, {kMonth, 2, 3}},
      {"01.01.07R10:00:09R", "01.01.07R10:00:08R", false, {kSecond, 9, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimestampNotLater(c.a, c.b), c.not_later) << c.a << " vs " << c.b;
    const TimestampDifference d = FirstTimestampDifference(c.a, c.b);
    EXPECT_EQ(d.unit, c.diff.unit) << c.a;
    EXPECT_EQ(d.first, c.diff.first) << c.a;
    EXPECT_EQ(d.second, c.diff.second) << c.a;
  }
  // The same second is "not later" in either order; the text after the time plays no part.
  EXPECT_TRUE(TimestampNotLater("05.04.07R12:30:07RB", "05.04.07R12:30:07RA"));
}

TEST(Timestamp, DatesReadAloneAndDateCellsWrittenInFull) {
  struct Case {
    const char* text;
    std::optional<EventTime> date;       // the date alone
    std::optional<EventTime> date_cell;  // as a date cell written in full
  };
  const EventTime april{7, 4, 5, 0, 0, 0};
  const Case cases[] = {
      {"05.04.07", april, april},
      {"05.04.07R12:30:00R", april, std::nullopt},  // more than the cell
      {"05/04/07", april, std::nullopt},            // other punctuation
      {"05.04.0", std::nullopt, std::nullopt},
      {"1.3.07R1", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {"99.13.99", EventTime{99, 13, 99, 0, 0, 0}, EventTime{99, 13, 99, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseEventTime(c.text, EventTimeParts::kDate), c.date) << c.text;
    // A date cell must be the eight characters with dots and nothing more, while the date alone
    // may be followed by text or use other punctuation.
    EXPECT_EQ(ParseDateCell(c.text), c.date_cell) << c.text;
  }
  // The time is not read with the date alone, and is with both.
  EXPECT_FALSE(ParseEventTime("05.04.07R12:xx:00"));
  // The two-digit year 7 becomes 2007.
  EXPECT_EQ(CalendarDateOf(april), (CalendarDate{2007, 4, 5}));
}

TEST(Timestamp, DateKeyMarkerAndUnitWords) {
  EXPECT_EQ(EventDateKey("05.04.07R12:30:00R"), "05.04.07");
  EXPECT_TRUE(IsLostEventsMarker(" R!!!R"));
  EXPECT_FALSE(IsLostEventsMarker("05.04.07R"));
  EXPECT_FALSE(IsLostEventsMarker("RR"));
  EXPECT_THROW(EventDateKey("05.04.0"), ErrorReport);
  // A lone blank is too short to judge here and throws, whereas IsMarkerLine answers false for it.
  EXPECT_THROW(IsLostEventsMarker(" "), ErrorReport);
  EXPECT_FALSE(IsMarkerLine(" "));
  EXPECT_TRUE(IsMarkerLine(" R"));
  EXPECT_EQ(TimestampUnitWord(kYear), Ru("лет"));
  EXPECT_EQ(TimestampUnitWord(kSecond), Ru("сек."));
}

}  // namespace
}  // namespace journex
