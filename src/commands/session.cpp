/*
 * Takes the current date from the system clock, turning std::tm's years since 1900 and zero-based
 * months into calendar numbers.
 */
#include "commands/session.hpp"

#include <ctime>

namespace journex {

CalendarDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace journex
