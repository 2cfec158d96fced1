/*
 * Holds the tab and closing rules as pure functions: they change nothing and return what the
 * window should apply.
 */
#include "window_state.hpp"

namespace journex::app {

TabCommands TabChangeRule(int active_tab) {
  switch (active_tab) {
    case kJournalTab:
      return {.read_button = std::nullopt,
              .save_button = true,
              .load_button = true,
              .save_as_button = false,
              .save_sync_button = true,
              .open_item = true,
              .save_item = true,
              .save_chosen_item = false,
              .save_sync_item = true,
              .highlighted_tab = kJournalTab};
    case kFilterTab:
      // Fields not named keep their defaults, so every other command is off on this tab.
      return {.read_button = true, .highlighted_tab = kFilterTab};
    // Any value other than the first two tabs is treated as the report tab.
    default:
      return {.read_button = true,
              .save_as_button = true,
              .save_chosen_item = true,
              .highlighted_tab = kReportTab};
  }
}

bool ClosingPromptNeeded(const JournalTable& journal, const WindowState& state) {
  return !IsJournalEmpty(journal) && state.journal_from_panel && !state.journal_saved;
}

}  // namespace journex::app
