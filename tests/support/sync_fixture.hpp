// Event lines, journal tables and a scripted user for the synchronisation
// tests.
#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/journal_file.hpp"
#include "base/text.hpp"
#include "support/file_text.hpp"
#include "support/scripted_dialogs.hpp"

namespace journex::test {

// An event of 01.03.07 at hh:mm:00 whose text carries `tag`.
inline std::string Ev(int hour, int minute = 0, const std::string& tag = "") {
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:00", hour, minute);
  return std::string("01.03.07R") + time + "R" + Ru("Взят") + tag + "R" + Ru("раздел №1") + "RR" +
         Ru("пульт") + "R";
}

// An event on day `day` of March 2007.
inline std::string OnDay(int day, int hour, const std::string& tag = "") {
  char date[48];
  std::snprintf(date, sizeof date, "%02d.03.07R%02d:00:00R", day, hour);
  return std::string(date) + "E" + tag + "RRRR";
}

// An event on day `d` of January 2007 (1 to 28) at 08:00.
inline std::string JanuaryDay(int d) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.01.07R08:00:00R", d);
  return std::string(text) + Ru("Взят") + "RRR" + Ru("пульт") + "R";
}
// One such event a day, from day `first` to day `last`.
inline std::vector<std::string> JanuaryDays(int first, int last) {
  std::vector<std::string> events;
  for (int d = first; d <= last; ++d)
    events.push_back(JanuaryDay(d));
  return events;
}

inline Lines FileLines(const std::vector<std::string>& events) {
  Lines lines{Decimal(static_cast<long long>(events.size()))};
  lines.insert(lines.end(), events.begin(), events.end());
  return lines;
}

inline JournalTable JournalOf(const std::vector<std::string>& events) {
  JournalTable table;
  FillFromLines(FileLines(events), table);
  return table;
}

// The user of a synchronisation: answers the questions from `answers` (a
// question beyond them fails the test), chooses `file` in the file dialog
// (or cancels without one), and records what was asked.
class SyncUser : public ScriptedDialogs {
 public:
  std::optional<std::filesystem::path> file;
  std::vector<std::string> questions;  // as asked (Windows-1251)
  int files_chosen = 0;
  int settings_shown = 0;

  bool Ask(const std::string& question) override {
    questions.push_back(question);
    return ScriptedDialogs::Ask(question);
  }
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) override {
    ++files_chosen;
    files.push_back(file);
    return ScriptedDialogs::ChooseFile(request);
  }
  void ShowSettings() override {
    ++settings_shown;
    ScriptedDialogs::ShowSettings();
  }
};

}  // namespace journex::test
