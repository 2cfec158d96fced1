// The window used at random: runs of random actions from consecutive seeds
// until the time is up, each checked after every action; a failing run is
// shortened to a minimal list of actions and printed with its seed.
//   JOURNEX_MONKEY_SEED     the first seed (a fixed one by default)
//   JOURNEX_MONKEY_ACTIONS  actions in each run
//   JOURNEX_MONKEY_SECONDS  how long to go on with further seeds
//   JOURNEX_MONKEY_REPLAY   a comma-separated action list to replay with
//                           the first seed (as printed for a failure)
//   JOURNEX_MONKEY_PANEL=0  no simulated panel, only the missing port
//   JOURNEX_MONKEY_TRACE=1  print every action as it is done
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "monkey_driver.hpp"

namespace journex::app::monkey {
namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const QByteArray value = qgetenv(name);
  if (value.isEmpty())
    return fallback;
  bool ok = false;
  const qulonglong number = value.toULongLong(&ok);
  return ok ? number : fallback;
}

RunOptions Options() {
  RunOptions options;
  options.panel = EnvNumber("JOURNEX_MONKEY_PANEL", 1) != 0;
  return options;
}

// Runs the actions; on a failure, shortens them and fails the test with the
// seed and the shortened list.
void RunAndReport(std::uint64_t seed, const std::vector<std::uint64_t>& actions) {
  const RunOptions options = Options();
  const Outcome outcome = Monkey(seed, actions, options).Run();
  if (outcome.failure.empty())
    return;
  std::cerr << "monkey: " << Describe(seed, actions, outcome) << "monkey: shortening..."
            << std::endl;
  Outcome last;
  const std::vector<std::uint64_t> shortest = Shorten(seed, actions, outcome, options, last);
  ADD_FAILURE() << "minimal reproduction: " << Describe(seed, shortest, last);
}

TEST(Monkey, RandomUseKeepsTheWindowWhole) {
  const std::uint64_t first = EnvNumber("JOURNEX_MONKEY_SEED", 1);
  const auto count = static_cast<std::size_t>(EnvNumber("JOURNEX_MONKEY_ACTIONS", 300));
  const auto seconds = static_cast<long>(EnvNumber("JOURNEX_MONKEY_SECONDS", 50));
  const QByteArray replay = qgetenv("JOURNEX_MONKEY_REPLAY");
  if (!replay.isEmpty()) {
    std::vector<std::uint64_t> actions;
    for (const QByteArray& part : replay.split(','))
      actions.push_back(part.trimmed().toULongLong());
    RunAndReport(first, actions);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::uint64_t seed = first;
  std::size_t runs = 0;
  do {
    std::cerr << "monkey: seed " << seed << ", " << count << " actions" << std::endl;
    RunAndReport(seed, Monkey::Actions(seed, count));
    ++runs;
    ++seed;
  } while (!HasFailure() && std::chrono::steady_clock::now() < end);
  std::cerr << "monkey: " << runs << " runs of " << count << " actions, seeds " << first
            << " to " << seed - 1 << std::endl;
}

// Action lists that once broke the window, kept as found (seed, actions,
// with or without the simulated panel).
struct KeptCase {
  const char* what;
  std::uint64_t seed;
  std::vector<std::uint64_t> actions;
  bool panel;
};

TEST(Monkey, KeptCasesStayFixed) {
  const KeptCase cases[] = {
      {"closing during a read from a missing port left the read's controls and busy cursor",
       1, {12856697620267229700u}, false},
      {"a journal opened from a file whose first row is short was saved as one Open refused",
       97241633,
       {16273031200742320338u, 4269755931004983490u, 8896680825788750947u, 11302584689426938502u},
       false},
  };
  for (const KeptCase& kept : cases) {
    SCOPED_TRACE(kept.what);
    RunOptions options;
    options.panel = kept.panel;
    const Outcome outcome = Monkey(kept.seed, kept.actions, options).Run();
    EXPECT_EQ(outcome.failure, "") << Describe(kept.seed, kept.actions, outcome);
  }
}

}  // namespace
}  // namespace journex::app::monkey
