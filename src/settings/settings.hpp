// The two persistent settings (days kept in the archive, report type) and
// the settings dialog as a model without widgets. "Settings.set" holds the
// days on line 1 and the report type's list index on line 2; lines beyond
// the second are kept as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/line_io.hpp"

namespace journex {

inline constexpr const char* kSettingsFileName = "Settings.set";
inline constexpr int kMinArchiveDays = 1;
inline constexpr int kMaxArchiveDays = 366;
inline constexpr int kDefaultArchiveDays = 366;

struct SettingsState {
  std::filesystem::path settings_dir;  // where "Settings.set" is written
  int archive_days = kDefaultArchiveDays;
  bool report_as_doc = true;
  // The file's lines as loaded (empty without a file); saving replaces the
  // first two and keeps the rest.
  Lines file_lines;
};

struct LoadedSettings {
  SettingsState state;
  // Empty when the file was read, or there was none. Otherwise the error
  // report to show: the file has fewer than two lines or a line that is not
  // a whole number, and the defaults are used. The file is left as it is
  // until the settings are confirmed.
  std::string error;
};

// Reads "Settings.set" in `dir` (the start-up directory, made absolute).
// A stored number of days outside 1 to 366 is brought to the nearest
// limit; a report index other than 0 means ".txt".
LoadedSettings LoadSettings(const std::filesystem::path& dir);

// Writes the state to `settings_dir`/"Settings.set": line 1 the days,
// line 2 the report index, then the lines kept from the loaded file.
// Returns false when the file cannot be written (the previous file, if
// any, stays as it was), with the error report's text in `why`.
bool SaveSettings(SettingsState& state, std::string* why = nullptr);

// Texts of the dialog (Windows-1251).
std::string TooManyDaysMessage();  // "Количество дней не должно превышать 366!"
std::string TooFewDaysMessage();  // "Количество дней не должно быть меньше 1!"
std::string SettingsNotSavedMessage();              // the write-failure message
const std::vector<std::string>& ReportTypeItems();  // "*.doc", "*.txt "

// The settings dialog: the days edit, its spin position and the report
// type list, kept in step with the state.
class SettingsDialogModel {
 public:
  // The controls show the state; the days edit shows line 1 of the loaded
  // file unchanged when it is a number from 1 to 366 («030»).
  explicit SettingsDialogModel(SettingsState state);

  int ArchiveDays() const { return state_.archive_days; }
  bool ReportAsDoc() const { return state_.report_as_doc; }

  const std::string& DaysText() const { return days_text_; }
  int ReportIndex() const { return report_index_; }

  // Typing into the days edit. The spin position follows a text that is a
  // whole number from 1 to 366; any other text leaves it where it was.
  void SetDaysText(std::string text);
  // A spin step (+1 or -1), within 1 to 366, no wrap-around.
  void Spin(int step);
  void SelectReportType(int index);  // 0 "*.doc", 1 "*.txt "

  // The focus leaves the days edit: above 366 or below 1 gives the message
  // to show and sets the limit; ErrorReport when the text is not a number
  // (the text stays).
  std::optional<std::string> ArchiveLengthExit();

  // OK: the spin position and the report type become the state and are
  // written; the message to show when the file cannot be written (the new
  // values stay in effect). The dialog then closes (Close()).
  std::optional<std::string> Confirm();
  // Cancel, or the dialog closed any other way: the controls show the state
  // again.
  void Cancel() { Close(); }
  void Close();

 private:
  SettingsState state_;
  std::string days_text_;
  int spin_position_ = kDefaultArchiveDays;
  int report_index_ = 0;
};

}  // namespace journex
