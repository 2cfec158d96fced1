// The window's Dialogs: Qt's standard boxes and file dialogs for messages,
// questions and file choices; the window's own status bar, progress bar
// and settings dialog for the rest. Tests hand in another Dialogs that
// answers the boxes and file dialogs instead.
#pragma once

#include <QString>
#include <functional>

#include "base/dialogs.hpp"

class QWidget;

namespace journex::app {

class QtDialogs final : public Dialogs {
 public:
  // What the window shows itself.
  struct WindowParts {
    std::function<void(const std::string& text)> status;
    std::function<void(int percent)> progress;
    std::function<void()> settings;
  };
  // `answers`, when given, takes the boxes and file dialogs in place of
  // Qt's (tests).
  QtDialogs(QWidget* parent, WindowParts window, Dialogs* answers = nullptr)
      : parent_(parent), window_(std::move(window)), answers_(answers) {}

  void Message(const std::string& text) override;
  void Error(const std::string& text) override;
  bool Ask(const std::string& question) override;
  bool AskBeforeLoss(const std::string& question) override;
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override;
  // A small dialog: the question, a radio button per choice, OK and Cancel.
  std::optional<int> Choose(const ChoiceRequest& request) override;
  std::vector<std::filesystem::path> ChooseFiles(const FileDialogRequest& request) override;
  // A small dialog: the prompt, a field that shows no characters, OK and
  // Cancel.
  std::optional<std::string> AskPassword(const std::string& prompt) override;
  void Status(const std::string& text) override { window_.status(text); }
  void Progress(int percent) override { window_.progress(percent); }
  void Pause(int milliseconds) override;
  void ShowSettings() override { window_.settings(); }

 private:
  // The window the user is in (the sites window, a history, a dialog), so
  // that the keyboard goes back there when a box closes; the main window
  // when none of the program's windows is active.
  QWidget* Owner() const;

  QWidget* parent_;
  WindowParts window_;
  Dialogs* answers_;
  QString last_open_name_;
};

// The filter every file dialog offers.
inline constexpr const char* kJournalFilesFilter = "Файлы конфигурации (*.mes)";
inline constexpr const char* kAllFilesFilter = "Все файлы (*)";

}  // namespace journex::app
