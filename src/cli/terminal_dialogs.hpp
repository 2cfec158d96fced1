// journex-cli's Dialogs: messages and status texts printed as lines of
// UTF-8, error reports on standard error, questions answered by --yes or
// at the terminal (No without one), file choices answered from the
// command's arguments, and the progress drawn on a terminal.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "base/dialogs.hpp"

namespace journex::cli {

class TerminalDialogs final : public Dialogs {
 public:
  explicit TerminalDialogs(bool yes = false);
  ~TerminalDialogs() override;
  TerminalDialogs(const TerminalDialogs&) = delete;
  TerminalDialogs& operator=(const TerminalDialogs&) = delete;

  // The path a file dialog of this purpose answers with; a dialog of a
  // purpose not given is cancelled.
  void Answer(FileDialogRequest::Purpose purpose, std::filesystem::path path) {
    files_[purpose] = std::move(path);
  }
  // What the settings are, for the settings "dialog" of synchronisation.
  void DescribeSettings(int archive_days, bool report_as_doc) {
    archive_days_ = archive_days;
    report_as_doc_ = report_as_doc;
  }

  void Message(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Ask(const std::string& question) override;
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override;
  // A text that repeats the one shown last adds nothing on a terminal.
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
  std::map<FileDialogRequest::Purpose, std::filesystem::path> files_;
  int archive_days_ = 366;
  bool report_as_doc_ = true;
};

}  // namespace journex::cli
