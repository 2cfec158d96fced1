// The kinds the statistics count events by, read from the event cell's
// first word: alarms and fires ("Тревога", "Пожар"), faults
// ("Неисправность"), arming and disarming ("Взят", "Снят"), restorals
// ("Восстановление"), and other events (anything else: "Включение
// питания:", "Внимание"). A row is counted only when its date cell reads
// as a calendar day; lost-events marker lines and damaged dates are counted
// apart. A selection by kind admits exactly the rows a count by kind counts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/event_time.hpp"

namespace journex {

enum class EventKind : int { kAlarm = 0, kFault, kArming, kRestoral, kOther };
inline constexpr int kEventKinds = 5;

// "Тревоги и пожары", "Неисправности", "Взятия и снятия", "Восстановления",
// "Прочие" (Windows-1251).
std::string EventKindName(EventKind kind);
// The kind's name on journex-cli's command line: "alarm", "fault",
// "arming", "restoral", "other".
const char* EventKindOption(EventKind kind);
// By the event cell's first word (see above).
EventKind KindOfEvent(std::string_view event_cell);
// The event texts of the vocabulary that fall into `kind`, each once, in
// the vocabulary's order (Windows-1251).
std::vector<std::string> EventTextsOfKind(EventKind kind);

// A date cell "dd.mm.yy" as a day of 20yy; nothing for another text or a
// day the calendar does not have.
std::optional<CalendarDate> DayOfDateCell(std::string_view date_cell);

}  // namespace journex
