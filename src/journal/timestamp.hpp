// The moment of an event, read from fixed character positions of its date
// and time text ("dd.mm.yyRhh:mm:ss..."): six two-digit numbers compared
// unit by unit, year first. No calendar arithmetic is done anywhere.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace journex {

// Units in order of significance.
enum TimestampUnit : int { kYear = 0, kMonth, kDay, kHour, kMinute, kSecond };

using EventTimestamp = std::array<int, 6>;  // indexed by TimestampUnit

struct TimestampDifference {
  int unit = kSecond;
  int first = 0;
  int second = 0;
};

// Fails (ErrorReport) on a text shorter than 17 characters or a non-digit
// at one of the twelve positions read.
EventTimestamp ReadEventTimestamp(std::string_view timed_text);

// True when the moment of `a` is earlier than or equal to that of `b`.
bool TimestampNotLater(std::string_view a, std::string_view b);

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

}  // namespace journex
