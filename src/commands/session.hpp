// What one run of the program works on: the journal table, the report
// table, the filter panel, the settings and the state fields the commands
// keep. The window holds one for its whole life; journex-cli makes one
// per command.
#pragma once

#include <filesystem>

#include "commands/control_states.hpp"
#include "filter/filter_panel.hpp"
#include "journal/event_time.hpp"
#include "journal/journal_table.hpp"
#include "settings/settings.hpp"

namespace journex {

// Today's date by the local clock and calendar.
CalendarDate LocalToday();

struct Session {
  explicit Session(CalendarDate today)
      : journal(MakeStartupJournalTable()),
        panel(today.day, today.month, today.year),
        settings(SettingsState{}) {}

  JournalTable journal;
  JournalTable report;
  SessionState state;
  FilterPanel panel;
  SettingsDialogModel settings;
  // Where the journal table came from: the file Open read last, empty once
  // a read from the panel starts (the printed report names it).
  std::filesystem::path journal_file;
  // The page orientation chosen last for a printed or PDF report
  // (landscape until one is chosen).
  bool report_portrait = false;
};

// Told around every change of the journal or report table, so that views
// of them can let go of what they showed and read them again.
class TablesObserver {
 public:
  virtual ~TablesObserver() = default;
  virtual void TablesAboutToChange() = 0;
  virtual void TablesChanged() = 0;
};

}  // namespace journex
