/*
 * Reads the date and time at the start of an event line and compares two such stamps unit by unit.
 * ReadEventTimestamp puts the units in order from year to second, so that the first unequal one
 * decides in both comparisons. Text that is too short or lacks a digit where one is due ends in an
 * ErrorReport quoting it.
 */
#include "journal/timestamp.hpp"

#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {
namespace {

// 0-based character positions of the two digits of each unit.
constexpr std::array<int, 6> kUnitPosition = {6, 3, 0, 9, 12, 15};

[[noreturn]] void FailTimestamp(std::string_view text) {
  throw ErrorReport(Ru("Ошибка: не удается прочитать дату и время события в строке \"") +
                    std::string(text.substr(0, 60)) + "\".");
}

[[noreturn]] void FailShortLine(std::string_view text) {
  throw ErrorReport(Ru("Ошибка: строка событий слишком короткая: \"") + std::string(text) + "\".");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// "05.03.24R10:20:30" gives 24, 3, 5, 10, 20, 30. The characters between the digit pairs are not
// checked, and neither are ranges, so month 13 passes. The last pair starts at 15, hence the
// minimum of 17.
EventTimestamp ReadEventTimestamp(std::string_view text) {
  if (text.size() < 17)
    FailTimestamp(text);
  EventTimestamp stamp{};
  for (int unit = 0; unit < 6; ++unit) {
    const char hi = text[kUnitPosition[unit]];
    const char lo = text[kUnitPosition[unit] + 1];
    if (!IsDigit(hi) || !IsDigit(lo))
      FailTimestamp(text);
    stamp[unit] = (hi - '0') * 10 + (lo - '0');
  }
  return stamp;
}

bool TimestampNotLater(std::string_view a, std::string_view b) {
  const EventTimestamp ta = ReadEventTimestamp(a);
  const EventTimestamp tb = ReadEventTimestamp(b);
  for (int unit = 0; unit < 6; ++unit) {
    if (ta[unit] != tb[unit])
      return ta[unit] < tb[unit];
  }
  // Equal stamps count as not later.
  return true;
}

TimestampDifference FirstTimestampDifference(std::string_view a, std::string_view b) {
  const EventTimestamp ta = ReadEventTimestamp(a);
  const EventTimestamp tb = ReadEventTimestamp(b);
  for (int unit = 0; unit < 6; ++unit) {
    if (ta[unit] != tb[unit])
      return {unit, ta[unit], tb[unit]};
  }
  // Equal stamps are reported as seconds with the same value twice.
  return {kSecond, ta[kSecond], tb[kSecond]};
}

std::string TimestampUnitWord(int unit) {
  static const std::array<std::string, 6> words = {Ru("лет"),  Ru("мес."), Ru("дн."),
                                                   Ru("час."), Ru("мин."), Ru("сек.")};
  return words.at(static_cast<std::size_t>(unit));
}

std::string_view EventDateKey(std::string_view line) {
  if (line.size() < 8)
    FailShortLine(line);
  // The key starts with the day, so it suits tests for the same date but not sorting by time.
  return line.substr(0, 8);
}

bool IsLostEventsMarker(std::string_view line) {
  if (line.size() < 2)
    FailShortLine(line);
  // The date cell is exactly one blank, followed at once by its separator.
  return line[0] == ' ' && line[1] == 'R';
}

}  // namespace journex
