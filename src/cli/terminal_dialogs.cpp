/*
 * Prints the commands' messages, statuses and questions on the terminal and answers file requests
 * from paths set beforehand. Text from the commands comes in Windows-1251 and passes through Say,
 * which turns it into UTF-8. The progress bar is redrawn on one line of standard error, so the
 * methods that print a line wipe it first through ClearProgress. Message leaves its text for the
 * next Status, which uses it once to drop a repetition.
 */
#include "terminal_dialogs.hpp"

#include "cli_support.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/save_open.hpp"

namespace journex::cli {
namespace {

void Say(std::FILE* stream, const std::string& cp1251) {
  WriteUtf8(stream, ToUtf8(cp1251) + "\n");
}

}  // namespace

void SayError(const std::string& cp1251) {
  Say(stderr, cp1251);
}

TerminalDialogs::TerminalDialogs(bool yes, const SettingsDialogModel& settings)
    : yes_(yes), draw_progress_(IsTerminal(stderr)), settings_(settings) {}

TerminalDialogs::~TerminalDialogs() {
  ClearProgress();
}

void TerminalDialogs::ClearProgress() {
  if (!progress_drawn_)
    return;
  // The bar takes 47 columns (brackets 2, cells 40, space 1, percentage 4), so 48 blanks wipe it
  // whole.
  std::fprintf(stderr, "\r%*s\r", 48, "");
  std::fflush(stderr);
  progress_drawn_ = false;
}

namespace {

// A text without its last line's final mark: "Файл не тот!" and "Файл не
// тот." say the same.
std::string_view Gist(std::string_view text) {
  // Only the text up to the first newline is compared; without one, find gives npos and substr
  // keeps everything.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '!' || text.back() == '.' || text.back() == ' '))
    text.remove_suffix(1);
  return text;
}

}  // namespace

void TerminalDialogs::Message(const std::string& text) {
  ClearProgress();
  Say(stdout, text);
  last_message_ = text;
}

void TerminalDialogs::Error(const std::string& text) {
  ClearProgress();
  Say(stderr, text);
}

bool TerminalDialogs::Ask(const std::string& question) {
  if (yes_)
    return true;
  ClearProgress();
  Say(stdout, question);
  if (!IsTerminal(stdin)) {
    WriteUtf8(stderr, "(ответить некому: принято \"Нет\"; --yes отвечает \"Да\")\n");
    return false;
  }
  WriteUtf8(stdout, "[д/Н] ");
  const std::string answer = ReadUtf8Line().value_or("");
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "д" || answer == "да";
}

std::optional<std::filesystem::path> TerminalDialogs::ChooseFile(
    const FileDialogRequest& request) {
  const auto found = files_.find(request.purpose);
  if (found == files_.end())
    return std::nullopt;
  if (request.purpose == FileDialogRequest::kSyncFile) {
    // A window's dialog offers only files that exist; here the argument
    // may name none.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found->second, ec)) {
      // Synchronise gives up silently when no path comes back, so the reason has to be shown here.
      Status(FileDoesNotExistStatus());
      return std::nullopt;
    }
  }
  return found->second;
}

void TerminalDialogs::Status(const std::string& text) {
  // The window shows a message and the status bar apart; here a status
  // that says what the message just printed said adds nothing.
  const bool repeats_message = !last_message_.empty() && Gist(text) == Gist(last_message_);
  // Cleared even when this text is dropped, so a message can silence just the one status after it.
  // The comparison above still needs the text and must come first.
  last_message_.clear();
  if (text == last_status_ || repeats_message)
    return;
  ClearProgress();
  Say(status_stream_, text);
  last_status_ = text;
}

void TerminalDialogs::Progress(int percent) {
  if (!draw_progress_)
    return;
  if (percent == 0) {
    ClearProgress();
    return;
  }
  constexpr int kWidth = 40;
  // At 50 percent, 50 * 40 / 100 gives 20 marks and 20 dots. `percent` must not pass 100, or the
  // count of dots could turn negative before the cast to an unsigned size.
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent);
  std::fflush(stderr);
  progress_drawn_ = true;
}

void TerminalDialogs::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TerminalDialogs::ShowSettings() {
  ClearProgress();
  WriteUtf8(stderr, "настройки: архив хранит события " + std::to_string(settings_.ArchiveDays()) +
                        " дн., отчеты " + (settings_.ReportAsDoc() ? ".doc" : ".txt") +
                        "; их меняют --days и --doc/--txt или файл Settings.set\n");
}

}  // namespace journex::cli
