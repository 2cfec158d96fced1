// The settings reader over arbitrary files: start-up always goes on with
// values in range, and confirming the dialog writes back every line beyond
// the second exactly as it was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/line_io.hpp"
#include "fuzz_input.hpp"
#include "base/error.hpp"
#include "settings/settings.hpp"

using namespace journex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // The first line of the input is typed into the days edit; the rest is
  // the file.
  const std::string typed(input.Until("\n"));
  const std::string_view file = input.Rest();

  const std::filesystem::path& dir = fuzz::ScratchFolder::Path();
  fuzz::PutFile(dir / kSettingsFileName, file);
  const LoadedSettings loaded = LoadSettings(dir);
  const SettingsState& state = loaded.state;
  fuzz::Require(state.archive_days >= kMinArchiveDays && state.archive_days <= kMaxArchiveDays,
                "days in range");
  const Lines read = SplitLines(file);
  if (loaded.error.empty())
    fuzz::Require(state.file_lines == read, "lines kept as read");

  SettingsDialogModel dialog(state);
  dialog.SetDaysText(typed);
  try {
    dialog.ArchiveLengthExit();
  } catch (const ErrorReport&) {
    // Not a number: the text stays, OK stores the last valid number.
  }
  // OK stores where the spin stands.
  fuzz::Require(!dialog.Confirm().has_value(), "settings written");
  fuzz::Require(dialog.ArchiveDays() >= kMinArchiveDays && dialog.ArchiveDays() <= kMaxArchiveDays,
                "spin in range");

  const LoadedSettings again = LoadSettings(dir);
  fuzz::Require(again.error.empty(), "written settings read back");
  fuzz::Require(again.state.archive_days == dialog.ArchiveDays(), "days read back");
  fuzz::Require(again.state.report_as_doc == dialog.ReportAsDoc(), "report type read back");
  if (read.size() > 2) {
    const Lines& now = again.state.file_lines;
    fuzz::Require(
        now.size() == read.size() && std::equal(read.begin() + 2, read.end(), now.begin() + 2),
        "lines beyond the second kept");
  }
  return 0;
}
