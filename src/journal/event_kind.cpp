/*
 * Sorts events into kinds by how their text begins and checks the dates they are counted under.
 * KindOfEvent holds the only list of words; EventTextsOfKind runs the vocabulary through it, so a
 * change to those words reaches both.
 */
#include "journal/event_kind.hpp"

#include <algorithm>
#include <chrono>

#include "base/text.hpp"
#include "journal/vocabulary.hpp"

namespace journex {
namespace {

// substr stops at the end of a short text, which then simply compares unequal. Letters after the
// word are not looked at, so a longer word with the same beginning matches too.
bool StartsWith(std::string_view text, const std::string& word) {
  return text.substr(0, word.size()) == word;
}

}  // namespace

std::string EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kAlarm:
      return Ru("Тревоги и пожары");
    case EventKind::kFault:
      return Ru("Неисправности");
    case EventKind::kArming:
      return Ru("Взятия и снятия");
    case EventKind::kRestoral:
      return Ru("Восстановления");
    case EventKind::kOther:
      break;
  }
  return Ru("Прочие");
}

const char* EventKindOption(EventKind kind) {
  switch (kind) {
    case EventKind::kAlarm:
      return "alarm";
    case EventKind::kFault:
      return "fault";
    case EventKind::kArming:
      return "arming";
    case EventKind::kRestoral:
      return "restoral";
    case EventKind::kOther:
      break;
  }
  return "other";
}

EventKind KindOfEvent(std::string_view event) {
  static const std::string alarm = Ru("Тревога"), fire = Ru("Пожар"),
                           fault = Ru("Неисправность"), armed = Ru("Взят"),
                           disarmed = Ru("Снят"), restoral = Ru("Восстановление");
  if (StartsWith(event, alarm) || StartsWith(event, fire))
    return EventKind::kAlarm;
  if (StartsWith(event, fault))
    return EventKind::kFault;
  if (StartsWith(event, armed) || StartsWith(event, disarmed))
    return EventKind::kArming;
  if (StartsWith(event, restoral))
    return EventKind::kRestoral;
  return EventKind::kOther;
}

std::vector<std::string> EventTextsOfKind(EventKind kind) {
  std::vector<std::string> texts;
  for (int code = 0; code < kEventCodes; ++code) {
    const std::string& text = EventVocabulary(code).event;
    // Different codes may carry the same event text; the search keeps the first and drops repeats.
    if (KindOfEvent(text) == kind && std::find(texts.begin(), texts.end(), text) == texts.end())
      texts.push_back(text);
  }
  return texts;
}

std::optional<CalendarDate> DayOfDateCell(std::string_view date) {
  namespace chr = std::chrono;
  const std::optional<EventTime> time = ParseDateCell(date);
  if (!time)
    return std::nullopt;
  const CalendarDate day = CalendarDateOf(*time);
  // Two digits give at most 99, which chrono's month and day hold unchanged, so ok() sees a bad
  // value: "31.02.24" is refused, "29.02.24" passes.
  const chr::year_month_day ymd{chr::year{day.year}, chr::month{static_cast<unsigned>(day.month)},
                                chr::day{static_cast<unsigned>(day.day)}};
  if (!ymd.ok())
    return std::nullopt;
  return day;
}

}  // namespace journex
