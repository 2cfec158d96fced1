// Every modal box and file dialog of the program goes through Dialogs: the
// window uses QtDialogs (Qt's standard boxes and file dialogs), tests use an
// implementation that records each call and answers it. Texts are
// Windows-1251.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace journex::app {

struct FileDialogRequest {
  enum Mode { kSave, kOpen };
  Mode mode = kSave;
  std::string title;
  // The name the dialog proposes; empty keeps the last name chosen in an
  // open dialog, and proposes none in a save dialog.
  std::string proposed_name;
  // Appended to a name typed without an extension.
  std::string default_suffix;
  // A save dialog asks before an existing file is replaced.
  bool confirm_overwrite = true;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message with an OK button.
  virtual void Message(const std::string& text) = 0;
  // An error report that abandoned a command.
  virtual void Error(const std::string& text) = 0;
  // A question with Yes and No, caption "Attention"; true for Yes.
  virtual bool Ask(const std::string& question) = 0;
  // The chosen path, or nothing when the dialog was cancelled.
  virtual std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) = 0;
};

class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  void Message(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Ask(const std::string& question) override;
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override;

 private:
  QWidget* parent_;
  QString last_open_name_;
};

// The filter every file dialog offers.
inline constexpr const char* kJournalFilesFilter = "Файлы конфигурации (*.mes)";
inline constexpr const char* kAllFilesFilter = "Все файлы (*)";

}  // namespace journex::app
