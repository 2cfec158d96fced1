// Event lines, journal tables and a scripted user for the synchronisation
// tests.
#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/synchronise.hpp"
#include "files/journal_file.hpp"
#include "base/text.hpp"
#include "support/file_text.hpp"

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

// Answers questions from a script (Yes when it runs out) and records them.
class ScriptedDialogs : public SyncDialogs {
 public:
  std::deque<bool> answers;
  std::vector<std::string> questions;
  int settings_shown = 0;
  std::optional<std::filesystem::path> file;
  int files_chosen = 0;

  bool Ask(const std::string& question) override {
    questions.push_back(question);
    if (answers.empty())
      return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowSettings() override { ++settings_shown; }
  std::optional<std::filesystem::path> ChooseFile() override {
    ++files_chosen;
    return file;
  }
};

}  // namespace journex::test
