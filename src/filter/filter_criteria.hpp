// The criteria of a search, as values: which groups are chosen, and in
// them the sources, RPU and RPD numbers, partitions, the period's first and
// last days and the event types. The window's filter panel turns its boxes
// and lists into these values; journex-cli and the site book's searches
// make them directly.
#pragma once

#include <array>
#include <cstddef>

#include "journal/event_kind.hpp"
#include "journal/event_time.hpp"

namespace journex {

// The fifteen event-type boxes, in the order the panel shows them.
enum EventType : int {
  kOnLine = 0,
  kOffLine,
  kAlarm,
  kFire,
  kDisrepairPower,
  kDamage,
  kRCBlock,
  kNoConnect,
  kDisrepairGeneral,
  kRecoverPower,
  kRecoverDamage,
  kRecoverRC,
  kRecoverConnect,
  kRecoverDisrepair,
  kAttention,
};
inline constexpr int kEventTypeCount = 15;

// How an event type is named: its box on the filter tab (object name and
// caption, UTF-8) and its name on journex-cli's command line.
struct EventTypeName {
  const char* box;
  const char* caption;
  const char* option;
};
inline constexpr std::array<EventTypeName, kEventTypeCount> kEventTypeNames = {{
    {"OnLine", "взятие", "online"},
    {"OffLine", "снятие", "offline"},
    {"Alarm", "тревога", "alarm"},
    {"Fire", "пожар", "fire"},
    {"DisrepairPower", "неисправность питания", "disrepair-power"},
    {"Damage", "вскрытие ", "damage"},
    {"RCBlock", "блокировка РК", "rc-block"},
    {"NoConnect", "нет связи", "no-connect"},
    {"DisrepairGeneral", "неисправность общая (для РПД)", "disrepair-general"},
    {"RecoverPower", "восстановление питания", "recover-power"},
    {"RecoverDamage", "восстановление вскрытия", "recover-damage"},
    {"RecoverRC", "восстановление РК", "recover-rc"},
    {"RecoverConnect", "восстановление связи", "recover-connect"},
    {"RecoverDisrepair", "восстан. неисправн. (для РПД)", "recover-disrepair"},
    {"Attention", "внимание", "attention"},
}};
inline constexpr int kZoneCount = 16;
inline constexpr int kRpuCount = 4;
// RPD numbers 1 to 192.
inline constexpr int kRpdNumbers = 192;
// The years a period can name: those of the window's year lists.
inline constexpr int kFirstListYear = 2006;
inline constexpr int kLastListYear = 2099;

struct FilterCriteria {
  // System sources.
  bool by_system = false;
  bool pult = false;
  bool rpu = false;
  std::array<bool, kRpuCount> rpu_number{};  // RPU 1 to 4, read only with `rpu`
  bool rpd = false;
  int rpd_first = 1;  // RPD numbers from `rpd_first` to `rpd_last`, both included
  int rpd_last = 2;
  bool gsm = false;

  // Partitions 1 to 16 (index 0 is partition 1).
  bool by_zone = false;
  std::array<bool, kZoneCount> zone{};

  // Period: the first and the last day, both included. A list of the
  // window without a selection stands for the value before its first item
  // (day 0, month 0, the year 2005), so that every choice the panel allows
  // is a value.
  bool by_date = false;
  CalendarDate period_from;
  CalendarDate period_to;

  // Event types.
  bool by_event = false;
  std::array<bool, kEventTypeCount> event{};

  // Kinds of the statistics (journex-cli's --kinds; the filter tab has no
  // such group): a dated row whose event cell is of a chosen kind, exactly
  // the rows a count by kind counts.
  bool by_kind = false;
  std::array<bool, kEventKinds> kind{};
};

}  // namespace journex
