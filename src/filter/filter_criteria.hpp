// The criteria of a search: the state of the filter panel at the moment the
// search starts. Flags are check boxes; list positions count from 0 and are
// -1 when the list has no selection.
#pragma once

#include <array>
#include <cstddef>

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
// RPD numbers 1 to 192: list positions 0 to 191.
inline constexpr int kRpdNumbers = 192;
// The year lists start with this year; the two-digit year of a position is
// position + 6.
inline constexpr int kFirstListYear = 2006;
inline constexpr int kLastListYear = 2099;

struct FilterCriteria {
  // System sources.
  bool by_system = false;
  bool pult = false;
  bool rpu = false;
  std::array<bool, kRpuCount> rpu_number{};  // Rpu1 .. Rpu4, read only with `rpu`
  bool rpd = false;
  int rpd_from = 0;  // list position; RPD number = position + 1
  int rpd_to = 1;
  bool gsm = false;

  // Partitions 1 to 16 (index 0 is partition 1).
  bool by_zone = false;
  std::array<bool, kZoneCount> zone{};

  // Period: list positions of day, month and year of both ends.
  bool by_date = false;
  int day_from = 0, month_from = 0, year_from = 0;
  int day_to = 0, month_to = 0, year_to = 0;

  // Event types.
  bool by_event = false;
  std::array<bool, kEventTypeCount> event{};
};

}  // namespace journex
