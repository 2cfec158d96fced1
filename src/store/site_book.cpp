/*
 * Works out the plain values a book needs around its storage: which location to open, who and
 * where the user is, the time, the day of an event line and the span a history has after a change.
 * The path and user functions read the environment through one helper that turns unset and empty
 * variables alike into an empty string, so their callers test only for emptiness. The day and span
 * functions depend on nothing but their arguments.
 */
#include "store/site_book.hpp"

#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace journex {
namespace {

std::string Environment(const char* name) {
#ifdef _WIN32
  // The size asked for counts the closing zero: 0 means unset and 1 means set but empty, and both
  // give an empty string.
  const int size = GetEnvironmentVariableW(std::wstring(name, name + std::strlen(name)).c_str(),
                                           nullptr, 0);
  if (size <= 1)
    return {};
  std::wstring value(static_cast<std::size_t>(size), L'\0');
  GetEnvironmentVariableW(std::wstring(name, name + std::strlen(name)).c_str(), value.data(),
                          static_cast<DWORD>(size));
  value.resize(static_cast<std::size_t>(size - 1));
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
#else
  const char* value = std::getenv(name);
  return value ? value : "";
#endif
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// "05.03.24" gives (2000 + 24) * 10000 + 3 * 100 + 5 = 20240305. Only the six digit places are
// examined. Digits yield at least 20000000, so 0 is free to mark a line without a day.
std::int32_t EventDayNumber(std::string_view line) {
  if (line.size() < 8 || !Digit(line[0]) || !Digit(line[1]) || !Digit(line[3]) ||
      !Digit(line[4]) || !Digit(line[6]) || !Digit(line[7]))
    return 0;
  const auto two = [&](std::size_t at) { return (line[at] - '0') * 10 + (line[at + 1] - '0'); };
  return (2000 + two(6)) * 10000 + two(3) * 100 + two(0);
}

std::string DefaultBookPath() {
#ifdef _WIN32
  std::string base = Environment("LOCALAPPDATA");
  if (base.empty())
    base = Environment("USERPROFILE");
  return base + "\\journex\\sites.db";
#else
  std::string base = Environment("XDG_DATA_HOME");
  // A relative path counts as unset, or the book's place would depend on the working directory.
  if (base.empty() || base[0] != '/') {
    base = Environment("HOME") + "/.local/share";
  }
  return base + "/journex/sites.db";
#endif
}

std::string ChosenBookLocation(std::string_view given) {
  if (!given.empty())
    return std::string(given);
  const std::string variable = Environment("JOURNEX_DB");
  return variable.empty() ? DefaultBookPath() : variable;
}

std::string CurrentUserName() {
#ifdef _WIN32
  return Environment("USERNAME");
#else
  // (A statically linked program looks up no user database.)
  const std::string name = Environment("USER");
  return name.empty() ? Environment("LOGNAME") : name;
#endif
}

std::string CurrentMachineName() {
#ifdef _WIN32
  return Environment("COMPUTERNAME");
#else
  char name[256] = {};
  // One byte less than the zeroed buffer, so that a name filling it still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0)
    return {};
  return name;
#endif
}

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

ChangedSpan SpanAfter(const HistorySpan& span, const HistoryChange& change) {
  const auto count = static_cast<std::int64_t>(change.count);
  ChangedSpan changed;
  switch (change.kind) {
    case HistoryChange::kAll:
      changed.first_new = 0;
      changed.after = {0, count};
      break;
    case HistoryChange::kTail:
      changed.first_new = span.Empty() ? 0 : change.from;
      changed.after.first = span.Empty() ? 0 : span.first;
      changed.after.count = (span.Empty() ? 0 : change.from - span.first) + count;
      break;
    case HistoryChange::kHead:
      changed.first_new = (span.Empty() ? 0 : change.from) - count;
      changed.after.first = changed.first_new;
      changed.after.count = (span.Empty() ? 0 : span.Last() - change.from + 1) + count;
      break;
  }
  // An emptied history goes back to position 0, wherever its lines lay before.
  if (changed.after.count == 0)
    changed.after.first = 0;
  return changed;
}

}  // namespace journex
