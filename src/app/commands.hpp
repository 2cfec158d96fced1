// The window's commands as plain steps over the core: Save all, Save
// selected, Open, the search, synchronisation and the closing check. The
// window forwards its clicks here; tests call the same functions with
// answering dialogs. A command that is abandoned by an error report shows
// it and leaves what it had already changed.
#pragma once

#include <functional>
#include <string>

#include "dialogs.hpp"
#include "files/report.hpp"
#include "filter/filter_panel.hpp"
#include "journal/journal_table.hpp"
#include "settings/settings.hpp"
#include "window_state.hpp"

namespace journex::app {

struct Date {
  int day = 1;
  int month = 1;
  int year = 2006;
};

// Everything the main window holds besides its widgets.
struct AppData {
  explicit AppData(Date today)
      : journal(MakeStartupJournalTable()),
        panel(today.day, today.month, today.year),
        settings(SettingsState{}) {}

  JournalTable journal;
  JournalTable report;
  WindowState state;
  FilterPanel panel;
  SettingsDialogModel settings;
};

// What the commands change in the window besides the tables' contents.
class CommandView {
 public:
  virtual ~CommandView() = default;
  virtual void SetStatus(const std::string& text) = 0;
  // Around every change of the journal or report table.
  virtual void TablesAboutToChange() = 0;
  virtual void TablesChanged() = 0;
  // Makes the journal tab the active page (no tab-change rule).
  virtual void ActivateJournalTab() = 0;
  // The search's result: the report tab shown and active, Save selected
  // offered, and the tab-change rule applied for it.
  virtual void ShowReportTab() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void Repaint() = 0;
  // The filter panel's lists were changed by the search.
  virtual void PanelChanged() = 0;
  // The settings dialog, modally.
  virtual void ShowSettingsDialog() = 0;
};

enum class Outcome {
  kDone,       // the command did its work
  kRefused,    // it ended with its own message (nothing to save, ...)
  kCancelled,  // the user cancelled a dialog or answered No
  kFailed,     // an error report abandoned it
};

// Texts of the window's commands (Windows-1251).
std::string SaveAllDialogTitle();  // "Сохранить всё содержимое журнала"
std::string SaveSelectedDialogTitle();  // "Сохранить выбранное"
std::string OpenDialogTitle();          // "Открыть файл с событиями"
std::string SyncFileDialogTitle();      // "Указать файл с событиями"
std::string ClosingQuestion();
std::string LanguageNotInUseMessage();  // " Sorry, not in use yet!"

class AppCommands {
 public:
  AppCommands(AppData& data, Dialogs& dialogs, CommandView& view, std::function<Date()> today);

  Outcome SaveAll();
  Outcome SaveSelected();
  Outcome Open();
  Outcome Search();
  Outcome Synchronise();
  // The closing check: true when the window may close. Only a Save all
  // abandoned by an error report keeps it open.
  bool CloseCheck();

 private:
  // Save all and Save selected: the refusal, the dialog, the journal file
  // and its report. `after_journal` runs once the journal file is written;
  // `written_status` (if any) is shown before the report's path once both
  // files are written.
  Outcome SaveTable(const JournalTable& table, bool nothing_to_save, const std::string& title,
                    std::string (*proposed_name)(int day, int month), const ReportStyle& style,
                    const std::function<void()>& after_journal, const std::string& written_status);
  // Runs a command's steps, showing an error report that abandons them.
  Outcome Guarded(const std::function<Outcome()>& steps);

  AppData& data_;
  Dialogs& dialogs_;
  CommandView& view_;
  std::function<Date()> today_;
};

}  // namespace journex::app
