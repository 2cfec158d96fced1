// The moment of an event, read from fixed character positions of its date
// and time text ("dd.mm.yyRhh:mm:ss..."): six two-digit numbers compared
// unit by unit, year first. No calendar arithmetic is done anywhere. This is
// the one place where an event's date and time are read from text: the
// decoder's order, the filter's period, the statistics, the
// synchronisation's bounds and the exports all read them here.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace journex {

// Units in order of significance.
enum TimestampUnit : int { kYear = 0, kMonth, kDay, kHour, kMinute, kSecond };

// An event's moment as its line writes it: the two-digit year ("07" is 7,
// with no century, so 99 is later than 0) and the other units unchecked
// against the calendar (a month 13 is taken as it stands). The members
// compare in their order, year first: the order of events in time.
struct EventTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  int Unit(int unit) const {
    switch (unit) {
      case kYear: return year;
      case kMonth: return month;
      case kDay: return day;
      case kHour: return hour;
      case kMinute: return minute;
      default: return second;
    }
  }
  friend auto operator<=>(const EventTime&, const EventTime&) = default;
};

// What a reading takes from a timed text: the date (characters 1 to 8) or
// the date and the time (characters 1 to 17).
enum class EventTimeParts { kDate, kDateAndTime };

// The one reading of an event's moment: the two digits of each unit at
// their fixed place in a timed text (day 1-2, month 4-5, year 7-8, hours
// 10-11, minutes 13-14, seconds 16-17, counting from 1). Nothing else of the
// text is examined, so separators and punctuation may be any character.
// Nothing when the text is too short for the parts read or a digit is
// missing; the time units of a date read alone are 0.
inline std::optional<EventTime> ParseEventTime(std::string_view text,
                                               EventTimeParts parts = EventTimeParts::kDateAndTime) {
  const bool with_time = parts == EventTimeParts::kDateAndTime;
  if (text.size() < (with_time ? 17u : 8u))
    return std::nullopt;
  bool digits = true;
  const auto two = [&](std::size_t at) {
    const unsigned hi = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    const unsigned lo = static_cast<unsigned char>(text[at + 1]) - unsigned{'0'};
    digits = digits && hi <= 9 && lo <= 9;
    return static_cast<int>(hi * 10 + lo);
  };
  EventTime time;
  time.day = two(0);
  time.month = two(3);
  time.year = two(6);
  if (with_time) {
    time.hour = two(9);
    time.minute = two(12);
    time.second = two(15);
  }
  if (!digits)
    return std::nullopt;
  return time;
}

// A date cell written in full, "dd.mm.yy" (eight characters, points between
// the units, digits elsewhere): its date; nothing for any other text (a
// marker's blank, a date without leading zeros). The exports write such a
// date with its four-digit year.
inline std::optional<EventTime> ParseDateCell(std::string_view cell) {
  if (cell.size() != 8 || cell[2] != '.' || cell[5] != '.')
    return std::nullopt;
  return ParseEventTime(cell, EventTimeParts::kDate);
}

// ParseEventTime of the date and time; an ErrorReport naming the text
// when it cannot be read.
EventTime ReadEventTimestamp(std::string_view timed_text);

// True when the moment of `a` is earlier than or equal to that of `b`.
bool TimestampNotLater(std::string_view a, std::string_view b);

struct TimestampDifference {
  int unit = kSecond;
  int first = 0;
  int second = 0;
};
// The first unit, year first, whose values differ, with the values of `a`
// and `b`; unit 5 with the two seconds when none differs.
TimestampDifference FirstTimestampDifference(std::string_view a, std::string_view b);

// The word that names a unit in a lost-events marker ("лет", "мес.", ...),
// Windows-1251.
std::string TimestampUnitWord(int unit);

// Characters 1 to 8 of an event line (fails on a shorter line).
std::string_view EventDateKey(std::string_view line);

// True when the line begins with a blank followed by "R" (fails on a line
// shorter than 2 characters).
bool IsLostEventsMarker(std::string_view line);
// The same test without failing: a line shorter than 2 characters is not a
// marker.
inline bool IsMarkerLine(std::string_view line) {
  return line.size() >= 2 && line[0] == ' ' && line[1] == 'R';
}

// A day of the calendar with its four-digit year: today's date, the ends
// of a filter's period, a day of the statistics. Ordered year first.
struct CalendarDate {
  int year = 2006;
  int month = 1;
  int day = 1;
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};
// The day of an event: its two-digit year counts from 2000, as the filter's
// period lists do (2006 to 2099).
inline CalendarDate CalendarDateOf(const EventTime& time) {
  return {2000 + time.year, time.month, time.day};
}

}  // namespace journex
