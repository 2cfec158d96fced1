// journex-cli on a failing disk, as a user runs it: the error report names
// the file, the exit status is that of an error report, nothing is
// reported as done, and the files that were there stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "support/sync_fixture.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "base/text.hpp"
#include "support/disk_faults.hpp"
#include "support/run_program.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::OnDay;

constexpr int kExitError = 3;

std::vector<std::string> Days(int from, int to) {
  std::vector<std::string> events;
  for (int day = from; day <= to; ++day) {
    events.push_back(OnDay(day, 1, " first event of the day"));
    events.push_back(OnDay(day, 2, " second event of the day"));
  }
  return events;
}

// Runs the tool in `dir`; success is exit 0 with `done` printed, and any
// failure must be an error report (exit 3).
test::CommandOutcome RunCli(const fs::path& dir, const std::vector<std::string>& args,
                            const std::string& done, int failing) {
  const test::ProgramResult r = test::RunProgram(JOURNEX_CLI, args, dir);
  test::CommandOutcome outcome;
  outcome.shown = r.output;
  outcome.success = r.status == 0 && r.output.find(ToUtf8(done)) != std::string::npos;
  if (failing >= 0 && r.status != kExitError)
    outcome.failures = "exit status " + std::to_string(r.status) + ": " + r.output + "\n";
  return outcome;
}

TEST(CliFaults, SyncWritesNoDamagedArchive) {
  test::WriteScenario scenario;
  scenario.in_process = false;
  scenario.files = {"Archive_Journex-KUZ.mes", "Archive_Journex-KUZ.doc"};
  scenario.prepare = [](const fs::path& dir) {
    // The archive is written beside the chosen file, here a copy of it.
    const Lines archive = test::FileLines(Days(1, 2));
    WriteLines(dir / "Archive_Journex-KUZ.mes", archive);
    WriteLines(dir / "Archive_Journex-KUZ.doc", {"old report"});
    WriteLines(dir / "copy.mes", archive);
    WriteLines(dir / "journal.mes", test::FileLines(Days(2, 30)));
  };
  scenario.run = [](const fs::path& dir, int failing) {
    return RunCli(dir, {"sync", "journal.mes", "copy.mes", "--yes"}, Ru("Синхронизация завершена."),
                  failing);
  };
  test::ExpectSafeUnderDiskFaults(scenario);
}

TEST(CliFaults, FilterWritesNoDamagedSelection) {
  test::WriteScenario scenario;
  scenario.in_process = false;
  scenario.files = {"selected.mes"};
  scenario.prepare = [](const fs::path& dir) {
    WriteLines(dir / "selected.mes", test::FileLines(Days(1, 1)));
    WriteLines(dir / "journal.mes", test::FileLines(Days(1, 30)));
  };
  scenario.run = [](const fs::path& dir, int failing) {
    return RunCli(
        dir, {"filter", "journal.mes", "-o", "selected.mes", "--period", "01.01.2007-31.12.2007"},
        Ru("После фильтрации найдено"), failing);
  };
  test::ExpectSafeUnderDiskFaults(scenario);
}

}  // namespace
}  // namespace journex
