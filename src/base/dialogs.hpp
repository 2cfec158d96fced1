// Everything a command says to its user and asks of them goes through
// Dialogs: messages, error reports, Yes/No questions, file choices, status
// texts, the transfer's progress and the settings dialog. The window shows
// them as Qt boxes and widgets, journex-cli on the terminal, tests record
// them and answer from a script. Texts are Windows-1251.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace journex {

struct FileDialogRequest {
  // What the file is for; a face without dialogs answers by it.
  enum Purpose {
    kOpenJournal,  // a journal file to open
    kSaveJournal,  // where to save a journal file (its report goes beside it)
    kSyncFile,     // the file to synchronise with, usually the archive
    kSaveReport,   // where to write a report alone
    kExportFile,   // where to export a table (CSV, PDF) or save a picture
  };
  enum Mode { kSave, kOpen };
  Purpose purpose = kSaveJournal;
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

// A choice of one among a few (the pages of a report: landscape or
// portrait), with OK and Cancel.
struct ChoiceRequest {
  // What is chosen; a face without dialogs answers by it.
  enum Purpose { kPageOrientation };
  Purpose purpose = kPageOrientation;
  std::string title;
  std::string question;
  std::vector<std::string> choices;
  int proposed = 0;  // chosen when the dialog opens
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
  // The same for a question whose Yes loses what cannot be had back (a
  // site removed with its whole history): No is the answer a key press
  // alone gives (the window's default button).
  virtual bool AskBeforeLoss(const std::string& question) { return Ask(question); }
  // The chosen path, or nothing when the dialog was cancelled.
  virtual std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) = 0;
  // The position of the choice made, or nothing when cancelled. A face
  // that cannot ask takes the proposed one.
  virtual std::optional<int> Choose(const ChoiceRequest& request) { return request.proposed; }
  // Several existing files at once (none when cancelled); a face that
  // chooses one file at a time gives the one ChooseFile gives.
  virtual std::vector<std::filesystem::path> ChooseFiles(const FileDialogRequest& request) {
    std::vector<std::filesystem::path> files;
    if (std::optional<std::filesystem::path> file = ChooseFile(request))
      files.push_back(std::move(*file));
    return files;
  }
  // The status bar's single text (also when it repeats the one shown).
  virtual void Status(const std::string& text) = 0;
  // The transfer's progress, 0 to 100.
  virtual void Progress(int percent) = 0;
  // A pause between two things shown, in milliseconds; nothing the user
  // does is taken meanwhile.
  virtual void Pause(int milliseconds) = 0;
  // A password that the program keeps for one connection only, typed
  // without echo, in UTF-8 (as the server takes it); `prompt`
  // (Windows-1251) names the user and the server.
  // Nothing when cancelled or when the face cannot ask.
  virtual std::optional<std::string> AskPassword(const std::string& prompt) {
    (void)prompt;
    return std::nullopt;
  }
  // The settings dialog, modally (synchronisation shows it when the user
  // answers No to its first question).
  virtual void ShowSettings() = 0;
};

}  // namespace journex
