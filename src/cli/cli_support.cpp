/*
 * Maps command outcomes to exit codes and runs steps in order, where the first one not done ends
 * the run and sets the code.
 */
#include "cli_support.hpp"

namespace journex::cli {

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

// session must be declared first in the struct, since dialogs and commands are built from it.
CliSession::CliSession(bool yes)
    : session(LocalToday()), dialogs(yes, session.settings), commands(session, dialogs, nullptr, &LocalToday) {}

}  // namespace journex::cli
