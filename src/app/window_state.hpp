// The main window's own state fields and the rules that depend only on
// them: which commands each tab offers, and whether closing asks to save.
// Kept free of widgets so that tests can read the rules as tables.
#pragma once

#include <optional>

#include "journal/journal_table.hpp"

namespace journex::app {

enum Tab : int { kJournalTab = 0, kFilterTab = 1, kReportTab = 2 };

struct WindowState {
  // Set by Save all once its journal file is written; never cleared.
  bool journal_saved = false;
  // Set when a read from the panel starts, whatever its outcome; never
  // cleared.
  bool journal_from_panel = false;
};

// What the tab-change rule gives the commands for the active tab. The read
// command is left as it is on the journal tab (a transfer may be running).
struct TabCommands {
  std::optional<bool> read_button;
  bool save_button = false;
  bool load_button = false;
  bool save_as_button = false;
  bool save_sync_button = false;
  bool open_item = false;
  bool save_item = false;
  bool save_chosen_item = false;
  bool save_sync_item = false;
  int highlighted_tab = kJournalTab;
  bool operator==(const TabCommands&) const = default;
};

TabCommands TabChangeRule(int active_tab);

// The closing check asks whether to save when the journal table holds
// events that were read from the panel and Save all has never written a
// journal since start-up.
bool ClosingPromptNeeded(const JournalTable& journal, const WindowState& state);

}  // namespace journex::app
