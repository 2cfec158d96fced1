// journex-cli's Dialogs: messages and status texts printed as lines of
// UTF-8, error reports on standard error, questions answered by --yes or
// at the terminal (No without one), file choices answered from the
// command's arguments, and the progress drawn on a terminal.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/dialogs.hpp"
#include "settings/settings.hpp"

namespace journex::cli {

class TerminalDialogs final : public Dialogs {
 public:
  // `settings` is what the settings "dialog" of synchronisation describes.
  TerminalDialogs(bool yes, const SettingsDialogModel& settings);
  ~TerminalDialogs() override;
  TerminalDialogs(const TerminalDialogs&) = delete;
  TerminalDialogs& operator=(const TerminalDialogs&) = delete;

  // The path a file dialog of this purpose answers with; a dialog of a
  // purpose not given is cancelled.
  void Answer(FileDialogRequest::Purpose purpose, std::filesystem::path path) {
    files_[purpose] = std::move(path);
  }

  // The choice a choice of this purpose answers with; the proposed one
  // when none is given.
  void AnswerChoice(ChoiceRequest::Purpose purpose, int choice) { choices_[purpose] = choice; }

  // Status texts go to standard error, so that standard output holds only
  // what a command prints as its result (a table to pipe on).
  void StatusToStandardError() { status_stream_ = stderr; }

  void Message(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Ask(const std::string& question) override;
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override;
  std::optional<int> Choose(const ChoiceRequest& request) override {
    const auto found = choices_.find(request.purpose);
    return found == choices_.end() ? request.proposed : found->second;
  }
  // A text that repeats the status shown last, or the message just shown
  // but for its final mark, adds nothing on a terminal.
  void Status(const std::string& text) override;
  void Progress(int percent) override;
  void Pause(int milliseconds) override;
  void ShowSettings() override;

 private:
  void ClearProgress();

  bool yes_;
  bool draw_progress_;
  bool progress_drawn_ = false;
  std::string last_status_;
  std::string last_message_;  // until the next status
  std::FILE* status_stream_ = stdout;
  std::map<FileDialogRequest::Purpose, std::filesystem::path> files_;
  std::map<ChoiceRequest::Purpose, int> choices_;
  const SettingsDialogModel& settings_;
};

}  // namespace journex::cli
