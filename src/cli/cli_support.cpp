#include "cli_support.hpp"

#include <ctime>

namespace journex::cli {
namespace {

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace

int ExitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return kExitOk;
    case Outcome::kRefused:
    case Outcome::kCancelled:
      return kExitRefused;
    case Outcome::kFailed:
      break;
  }
  return kExitError;
}

int RunInTurn(std::initializer_list<std::function<Outcome()>> steps) {
  for (const auto& step : steps) {
    const Outcome outcome = step();
    if (outcome != Outcome::kDone)
      return ExitCodeOf(outcome);
  }
  return kExitOk;
}

CliSession::CliSession(bool yes)
    : session(Today()), dialogs(yes, session.settings), commands(session, dialogs, nullptr, &Today) {}

}  // namespace journex::cli
