/*
 * Reads the stored number of days and report type into a state, writes them back, and runs the
 * dialog's logic on its own copy of that state. Loading and the days edit share one number parser,
 * so both accept the same texts. Edits change only the control fields until Confirm copies them
 * into the state and saves it, and Close copies the state back over the controls.
 */
#include "settings/settings.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;
namespace {

// A whole decimal number with an optional sign and nothing else.
std::optional<long long> WholeNumber(std::string_view text) {
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+'))
    i = 1;
  // A lone sign or an empty text has no digits. The limit of ten, leading zeros included, keeps
  // the sum below from overflowing.
  if (i >= text.size() || text.size() - i > 10)
    return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

int ClampDays(long long days) {
  // Clamping comes before narrowing, so 9999999999, which does not fit an int, still gives 366.
  return static_cast<int>(std::clamp<long long>(days, kMinArchiveDays, kMaxArchiveDays));
}

std::string LoadError(const std::string& reason) {
  return Ru("Ошибка в файле настроек Settings.set: ") + reason +
         Ru(" Используются настройки по умолчанию: 366 дней, отчеты *.doc.");
}

}  // namespace

LoadedSettings LoadSettings(const fs::path& dir) {
  LoadedSettings loaded;
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  // An absolute path keeps a later save in the same directory even if the working directory
  // changes.
  loaded.state.settings_dir = ec ? dir : absolute.lexically_normal();
  const fs::path file = loaded.state.settings_dir / kSettingsFileName;
  if (!fs::is_regular_file(file, ec))
    return loaded;
  try {
    loaded.state.file_lines = ReadLines(file, kMaxSettingsFileBytes);
  } catch (const ErrorReport& e) {
    loaded.error = e.Text();
    return loaded;
  }
  // The lines are already in the state, so a later save keeps those from the third on even when an
  // error is reported below.
  const Lines& lines = loaded.state.file_lines;
  if (lines.size() < 2) {
    loaded.error = LoadError(Ru("в нем меньше двух строк."));
    return loaded;
  }
  const std::optional<long long> days = WholeNumber(lines[0]);
  const std::optional<long long> index = WholeNumber(lines[1]);
  if (!days || !index) {
    // When both lines are bad, the first is the one quoted.
    loaded.error = LoadError(Ru("строка \"") + (days ? lines[1] : lines[0]) +
                             Ru("\" не является целым числом."));
    return loaded;
  }
  // Assigned only once both lines have parsed, so a bad second line leaves both defaults in force.
  loaded.state.archive_days = ClampDays(*days);
  loaded.state.report_as_doc = *index == 0;
  return loaded;
}

bool SaveSettings(SettingsState& state, std::string* why) {
  // Edits go to a copy, so a failed write leaves the remembered lines unchanged.
  Lines lines = state.file_lines;
  if (lines.size() < 2)
    lines.resize(2);
  lines[0] = Decimal(state.archive_days);
  lines[1] = state.report_as_doc ? "0" : "1";
  try {
    WriteLines(state.settings_dir / kSettingsFileName, lines);
  } catch (const ErrorReport& e) {
    if (why != nullptr)
      *why = e.Text();
    return false;
  }
  state.file_lines = std::move(lines);
  return true;
}

std::string TooManyDaysMessage() {
  return Ru("Количество дней не должно превышать 366!");
}
std::string TooFewDaysMessage() {
  return Ru("Количество дней не должно быть меньше 1!");
}
std::string SettingsNotSavedMessage() {
  return Ru(
      "Настройки не сохранене в файле, т.к. запись на компакт диск не доступна. Скопируйте все "
      "фалы, относящиеся к программе Journex на жесткий диск и запустите с него программу.");
}
const std::vector<std::string>& ReportTypeItems() {
  static const std::vector<std::string> items = {"*.doc", "*.txt "};
  return items;
}

SettingsDialogModel::SettingsDialogModel(SettingsState state) : state_(std::move(state)) {
  // Runs first because it sets the days text that may be replaced below.
  Close();
  // The edit shows line 1 of a loaded file as it stands («030») when it is
  // the number in use; a number brought into range shows the limit.
  if (!state_.file_lines.empty()) {
    const std::optional<long long> value = WholeNumber(state_.file_lines[0]);
    if (value && *value == state_.archive_days)
      days_text_ = state_.file_lines[0];
  }
}

void SettingsDialogModel::SetDaysText(std::string text) {
  const std::optional<long long> value = WholeNumber(text);
  if (value && *value >= kMinArchiveDays && *value <= kMaxArchiveDays)
    spin_position_ = static_cast<int>(*value);
  days_text_ = std::move(text);
}

void SettingsDialogModel::Spin(int step) {
  // Steps from the last valid position, not the text: after 40 and then «abc», a step up gives 41.
  spin_position_ = ClampDays(static_cast<long long>(spin_position_) + step);
  days_text_ = Decimal(spin_position_);
}

void SettingsDialogModel::SelectReportType(int index) {
  report_index_ = index == 0 ? 0 : 1;
}

std::optional<std::string> SettingsDialogModel::ArchiveLengthExit() {
  const std::optional<long long> value = WholeNumber(days_text_);
  // More than ten digits also ends here, not in the message about the upper limit.
  if (!value) {
    throw ErrorReport(Ru("Ошибка: \"") + days_text_ + Ru("\" не является целым числом."));
  }
  if (*value > kMaxArchiveDays) {
    // Going through SetDaysText moves the spin position along with the text.
    SetDaysText(Decimal(kMaxArchiveDays));
    return TooManyDaysMessage();
  }
  if (*value < kMinArchiveDays) {
    SetDaysText(Decimal(kMinArchiveDays));
    return TooFewDaysMessage();
  }
  return std::nullopt;
}

std::optional<std::string> SettingsDialogModel::Confirm() {
  // The text is not read here: with 40 typed and then 400, 40 is saved.
  state_.archive_days = spin_position_;
  state_.report_as_doc = report_index_ == 0;
  std::optional<std::string> message;
  // The program's message, and on a line of its own which file could not
  // be written and why.
  std::string why;
  if (!SaveSettings(state_, &why))
    message = SettingsNotSavedMessage() + "\n" + why;
  // Must follow the copying above, or the edits would be lost; it also turns «030» into «30».
  Close();
  return message;
}

void SettingsDialogModel::Close() {
  days_text_ = Decimal(state_.archive_days);
  spin_position_ = state_.archive_days;
  report_index_ = state_.report_as_doc ? 0 : 1;
}

}  // namespace journex
