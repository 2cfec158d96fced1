/*
 * Decides from plain values which controls can be used and whether closing should ask about
 * saving; nothing is kept between calls. A tab index other than the journal or filter tab is
 * handled as the report tab, for the commands and the highlight alike.
 */
#include "commands/control_states.hpp"

namespace journex {

ControlStates DecideControls(int active_tab, bool transfer_running) {
  ControlStates states;
  states.read = !transfer_running;
  states.cancel = transfer_running;
  states.port_choice = !transfer_running;
  states.tabs = !transfer_running;
  switch (active_tab) {
    case kJournalTab:
      states.save_all = states.open = states.save_sync = true;
      break;
    case kFilterTab:
      break;
    default:
      states.save_selected = true;
      break;
  }
  states.highlighted_tab = active_tab == kJournalTab || active_tab == kFilterTab ? active_tab
                                                                                  : kReportTab;
  return states;
}

bool ClosingPromptNeeded(const JournalTable& journal, const SessionState& state) {
  return !IsJournalEmpty(journal) && state.journal_from_panel && !state.journal_saved;
}

}  // namespace journex
