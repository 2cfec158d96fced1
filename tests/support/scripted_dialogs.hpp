// A user played from a script: answers questions and file dialogs from
// queues, and records everything the program says and asks, in order, as
// "message: ...", "error: ...", "ask: ...", "file: <title>",
// "choose: <question>", "password: <prompt>", "status: ...",
// "progress: N", "pause: N" and "settings" (texts in UTF-8). A question or
// file dialog the script has no answer for fails the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/dialogs.hpp"
#include "base/text.hpp"

namespace journex::test {

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs() : log_(own_log_) {}
  // Records into `log`, shared with other recorders of the test.
  explicit ScriptedDialogs(std::vector<std::string>& log) : log_(log) {}

  std::deque<bool> answers;                                 // Yes / No, in order
  std::deque<std::optional<std::filesystem::path>> files;  // nullopt cancels
  std::vector<FileDialogRequest> file_dialogs;              // as they were asked for
  std::deque<std::optional<int>> choices;                   // nullopt cancels
  std::vector<ChoiceRequest> choice_dialogs;                // as they were asked for
  std::deque<std::optional<std::string>> passwords;         // nullopt cancels
  // Answers to choices of several files, in order (empty cancels).
  std::deque<std::vector<std::filesystem::path>> file_sets;

  const std::vector<std::string>& Log() const { return log_; }
  // The entries of one kind ("message", "ask", ...), without the kind.
  std::vector<std::string> Logged(const std::string& kind) const {
    std::vector<std::string> found;
    for (const std::string& entry : log_)
      if (entry.rfind(kind + ": ", 0) == 0)
        found.push_back(entry.substr(kind.size() + 2));
      else if (entry == kind)
        found.push_back({});
    return found;
  }

  void Message(const std::string& text) override { log_.push_back("message: " + ToUtf8(text)); }
  void Error(const std::string& text) override { log_.push_back("error: " + ToUtf8(text)); }
  bool Ask(const std::string& question) override {
    log_.push_back("ask: " + ToUtf8(question));
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << ToUtf8(question);
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override {
    log_.push_back("file: " + ToUtf8(request.title));
    file_dialogs.push_back(request);
    if (files.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << ToUtf8(request.title);
      return std::nullopt;
    }
    auto file = files.front();
    files.pop_front();
    return file;
  }
  std::optional<int> Choose(const ChoiceRequest& request) override {
    log_.push_back("choose: " + ToUtf8(request.question));
    choice_dialogs.push_back(request);
    if (choices.empty()) {
      ADD_FAILURE() << "unexpected choice: " << ToUtf8(request.question);
      return std::nullopt;
    }
    auto choice = choices.front();
    choices.pop_front();
    return choice;
  }
  std::vector<std::filesystem::path> ChooseFiles(const FileDialogRequest& request) override {
    log_.push_back("files: " + ToUtf8(request.title));
    file_dialogs.push_back(request);
    if (file_sets.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << ToUtf8(request.title);
      return {};
    }
    auto files = file_sets.front();
    file_sets.pop_front();
    return files;
  }
  std::optional<std::string> AskPassword(const std::string& prompt) override {
    log_.push_back("password: " + ToUtf8(prompt));
    if (passwords.empty()) {
      ADD_FAILURE() << "unexpected password question: " << ToUtf8(prompt);
      return std::nullopt;
    }
    auto password = passwords.front();
    passwords.pop_front();
    return password;
  }
  void Status(const std::string& text) override { log_.push_back("status: " + ToUtf8(text)); }
  void Progress(int percent) override { log_.push_back("progress: " + std::to_string(percent)); }
  void Pause(int milliseconds) override {
    log_.push_back("pause: " + std::to_string(milliseconds));
  }
  void ShowSettings() override { log_.push_back("settings"); }

 private:
  std::vector<std::string> own_log_;
  std::vector<std::string>& log_;
};

}  // namespace journex::test
