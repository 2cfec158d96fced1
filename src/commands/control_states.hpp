// Which of the window's controls can be used, decided in one place from
// the active tab and whether a transfer is running; and whether closing
// asks to save. Kept free of widgets so that tests read the rules as
// tables and the window only applies them.
#pragma once

#include "journal/journal_table.hpp"

namespace journex {

enum Tab : int { kJournalTab = 0, kFilterTab = 1, kReportTab = 2 };

struct SessionState {
  // Set by Save all once its journal file is written; never cleared.
  bool journal_saved = false;
  // Set when a read from the panel starts, whatever its outcome; never
  // cleared.
  bool journal_from_panel = false;
};

struct ControlStates {
  // The transfer's commands and choices.
  bool read = true;
  bool cancel = false;
  bool port_choice = true;  // the port and speed lists
  bool tabs = true;         // whether another tab can be chosen
  // The file commands: buttons and their menu items.
  bool save_all = false;
  bool open = false;
  bool save_selected = false;
  bool save_sync = false;
  // The tab drawn highlighted: the active one.
  int highlighted_tab = kJournalTab;
  bool operator==(const ControlStates&) const = default;
};

// The journal tab offers Save all, Open and synchronisation; the report
// tab offers Save selected; the filter tab none of them. A running
// transfer holds the window on the journal tab with only the cancel
// command and the file commands of that tab.
ControlStates DecideControls(int active_tab, bool transfer_running);

// The closing check asks whether to save when the journal table holds
// events that were read from the panel and Save all has never written a
// journal since start-up.
bool ClosingPromptNeeded(const JournalTable& journal, const SessionState& state);

}  // namespace journex
