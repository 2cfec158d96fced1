// The settings file on a failing disk (POSIX systems: the faults are set
// up in child processes).
#include <gtest/gtest.h>

#include "files/line_io.hpp"
#include "settings/settings.hpp"
#include "support/disk_faults.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// OK on a failing disk: the previous settings file stays byte for byte, no
// temporary file is left, the program's message about the unsaved settings
// is shown, and the new values stay in effect until the program ends.
TEST(Settings, WriteFailuresOnAFailingDisk) {
  test::WriteScenario scenario;
  scenario.files = {kSettingsFileName};
  scenario.prepare = [](const fs::path& dir) {
    WriteLines(dir / kSettingsFileName, {"30", "1", "kept"});
  };
  scenario.run = [](const fs::path& dir, int) {
    const LoadedSettings loaded = LoadSettings(dir);
    SettingsDialogModel dialog(loaded.state);
    dialog.SetDaysText("12");
    dialog.SelectReportType(0);
    const std::optional<std::string> message = dialog.Confirm();
    test::CommandOutcome outcome;
    outcome.success = !message.has_value();
    outcome.shown = message.value_or("");
    if (dialog.ArchiveDays() != 12 || !dialog.ReportAsDoc())
      outcome.failures = "the new values are not in effect\n";
    return outcome;
  };
  // The program's own fixed text, then the error report naming the file
  // with its reason on a line of its own.
  scenario.names = [](const std::string& shown, const std::string& file) {
    const std::string first = SettingsNotSavedMessage() + "\n";
    return shown.rfind(first, 0) == 0 && shown.find(file + "\" - ") != std::string::npos;
  };
  test::ExpectSafeUnderDiskFaults(scenario);
}

}  // namespace
}  // namespace journex
