/*
 * Wraps the header's parsing for callers that need a failure reported: unreadable or too short
 * text throws an ErrorReport that quotes it.
 */
#include "journal/event_time.hpp"

#include <array>

#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {
namespace {

[[noreturn]] void FailShortLine(std::string_view text) {
  throw ErrorReport(Ru("Ошибка: строка событий слишком короткая: \"") + std::string(text) + "\".");
}

}  // namespace

EventTime ReadEventTimestamp(std::string_view text) {
  if (const std::optional<EventTime> time = ParseEventTime(text))
    return *time;
  throw ErrorReport(Ru("Ошибка: не удается прочитать дату и время события в строке \"") +
                    std::string(text.substr(0, 60)) + "\".");
}

bool TimestampNotLater(std::string_view a, std::string_view b) {
  return ReadEventTimestamp(a) <= ReadEventTimestamp(b);
}

// Gives the values of one unit, not a duration: 31.12.07 23:59:59 against 01.01.08 00:00:00 yields
// kYear, 7 and 8, though one second lies between.
TimestampDifference FirstTimestampDifference(std::string_view a, std::string_view b) {
  const EventTime ta = ReadEventTimestamp(a);
  const EventTime tb = ReadEventTimestamp(b);
  for (int unit = kYear; unit <= kSecond; ++unit) {
    if (ta.Unit(unit) != tb.Unit(unit))
      return {unit, ta.Unit(unit), tb.Unit(unit)};
  }
  return {kSecond, ta.second, tb.second};
}

std::string TimestampUnitWord(int unit) {
  // The words stand in the order of TimestampUnit, which indexes them; at() throws for a unit
  // outside 0 to 5.
  static const std::array<std::string, 6> words = {Ru("лет"),  Ru("мес."), Ru("дн."),
                                                   Ru("час."), Ru("мин."), Ru("сек.")};
  return words.at(static_cast<std::size_t>(unit));
}

// The view points into the caller's text, which must outlive it.
std::string_view EventDateKey(std::string_view line) {
  if (line.size() < 8)
    FailShortLine(line);
  return line.substr(0, 8);
}

bool IsLostEventsMarker(std::string_view line) {
  if (line.size() < 2)
    FailShortLine(line);
  return IsMarkerLine(line);
}

}  // namespace journex
