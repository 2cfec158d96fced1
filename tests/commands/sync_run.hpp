// The synchronisation command over a session holding a given journal, with
// given settings, answered by a scripted user.
#pragma once

#include <utility>

#include "commands/journal_commands.hpp"
#include "settings/settings.hpp"
#include "support/sync_fixture.hpp"

namespace journex::test {

struct SyncRun {
  explicit SyncRun(JournalTable journal, int archive_days = 366, bool report_as_doc = true) {
    session.journal = std::move(journal);
    SettingsState settings;
    settings.archive_days = archive_days;
    settings.report_as_doc = report_as_doc;
    session.settings = SettingsDialogModel(std::move(settings));
  }

  Outcome Run() { return commands.Synchronise(); }

  Session session{CalendarDate{2026, 12, 17}};
  SyncUser user;
  Commands commands{session, user, nullptr, [] { return CalendarDate{2027, 3, 5}; }};
};

}  // namespace journex::test
