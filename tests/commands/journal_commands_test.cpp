// The commands both faces run: what a transfer's end shows and in which
// order, which controls each state offers, and the one "nothing to save"
// check, through a scripted user.
#include "commands/journal_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "files/line_io.hpp"
#include "files/save_open.hpp"
#include "settings/settings.hpp"
#include "link/transfer_texts.hpp"
#include "support/scripted_dialogs.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

// Counts the two halves of a table change apart, so a test can check both how many changes were
// announced and that as many were ended.
class CountingObserver final : public TablesObserver {
 public:
  void TablesAboutToChange() override { ++changes; }
  void TablesChanged() override { ++ended; }
  int changes = 0;
  int ended = 0;
};

// Member order matters: commands is initialized from session, user and the address of observer,
// and members are built in declaration order, so it has to stay last.
struct Fixture {
  Session session{CalendarDate{2026, 12, 17}};
  test::ScriptedDialogs user;
  CountingObserver observer;
  Commands commands{session, user, &observer, [] { return CalendarDate{2027, 3, 5}; }};
};

// Every case runs StartRead and then FinishRead on a fresh Fixture and compares the start of the
// user's log with the expected lines.
TEST(FinishRead, ShowsEachOutcomeInOrderThenDecodesWhatArrived) {
  const std::string running = "status: " + ToUtf8(TransferRunningStatus());
  const std::string no_answer = "status: " + ToUtf8(NoAnswerStatus());
  const std::string no_transfer = "message: " + ToUtf8(NoTransferMessage());
  const std::string incomplete = "status: " + ToUtf8(IncompleteStatus());
  struct Case {
    const char* name;
    TransferResult result;
    // Leaves out the two lines StartRead logs, which are the same for each case and are put in
    // front below.
    std::vector<std::string> shown;  // up to the decoder's own texts
    // True for the incomplete transfer too: what did arrive is still decoded.
    bool decoded;
  };
  // A port that did not open shows the same progress and status as no answer; only the message
  // differs. The incomplete case first shows the no-answer texts, then pauses, and sets its own
  // status both before and after the progress reset.
  const Case cases[] = {
      {"cancelled", {.outcome = TransferOutcome::kCancelled}, {}, false},
      {"no answer", {.outcome = TransferOutcome::kNoAnswer}, {"progress: 0", no_answer, no_transfer},
       false},
      {"port not opened",
       PortNotOpened("/dev/ttyUSB0", PortOpenCause::kBusy),
       {"progress: 0", no_answer,
        "message: Нет передачи от Ортис-340 КУЗ.\nНе удалось открыть порт /dev/ttyUSB0: порт занят "
        "другой программой."},
       false},
      {"incomplete",
       {.outcome = TransferOutcome::kIncomplete, .packets = 10, .event_count = 300},
       {"progress: 0", no_answer, no_transfer, "pause: 200", incomplete, "progress: 0", incomplete},
       true},
      {"complete",
       {.outcome = TransferOutcome::kComplete, .packets = 42, .event_count = 300},
       {"progress: 100", "pause: 200", "progress: 0",
        "status: " + ToUtf8(CompleteStatus(300)), "message: " + ToUtf8(CompleteMessage(300))},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.commands.StartRead();
    EXPECT_TRUE(f.session.state.journal_from_panel);
    EXPECT_TRUE(IsJournalEmpty(f.session.journal));
    // Taken after StartRead, so that changes announced while the tables were emptied are not
    // counted as decoding.
    const int changes_before = f.observer.changes;
    JournalImage image{};
    f.commands.FinishRead(c.result, image);
    std::vector<std::string> expected = {"progress: 0", running};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    // The decoder runs last, after everything the transfer shows.
    std::vector<std::string> log = f.user.Log();
    // Has to come before the resize, which would pad a log that is too short with empty strings
    // and blur what is missing.
    ASSERT_GE(log.size(), expected.size());
    log.resize(expected.size());
    EXPECT_EQ(log, expected);
    // Decoding is announced as a single change of the tables, not one per event.
    EXPECT_EQ(f.observer.changes - changes_before, c.decoded ? 1 : 0);
    EXPECT_EQ(f.observer.changes, f.observer.ended);
    // The comparison above sees only the start of the log. Without decoding nothing may follow it,
    // so a cancelled read ends with exactly StartRead's two lines.
    if (!c.decoded) {
      EXPECT_EQ(f.user.Log().size(), expected.size());
    }
  }
}

TEST(ControlStates, FollowTheActiveTabAndTheTransfer) {
  struct Row {
    int tab;
    bool running;
    ControlStates states;
  };
  // Against the idle journal tab, a running transfer swaps the first two flags and clears the next
  // two; the rest stay as they were.
  const Row rows[] = {
      {kJournalTab, false, {true, false, true, true, true, true, false, true, kJournalTab}},
      {kFilterTab, false, {true, false, true, true, false, false, false, false, kFilterTab}},
      {kReportTab, false, {true, false, true, true, false, false, true, false, kReportTab}},
      {kJournalTab, true, {false, true, false, false, true, true, false, true, kJournalTab}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(DecideControls(row.tab, row.running), row.states)
        << "tab " << row.tab << (row.running ? ", transfer running" : "");
}

TEST(SaveCommands, NothingToSaveIsOneCheckForEveryWayOfWriting) {
  test::TempDir dir;
  Fixture f;
  f.commands.StartRead();  // both tables empty
  const std::string refused = "message: " + ToUtf8(NoEventsToSaveMessage());
  const std::pair<const char*, std::function<Outcome()>> commands[] = {
      {"save all", [&] { return f.commands.SaveAll(); }},
      {"save selected", [&] { return f.commands.SaveSelected(); }},
      {"journal file", [&] { return f.commands.WriteJournalFile(TableChoice::kJournal); }},
      {"selection file", [&] { return f.commands.WriteJournalFile(TableChoice::kReport); }},
      {"report", [&] { return f.commands.WriteReport(false); }},
      {"csv of the journal", [&] { return f.commands.ExportCsv(TableChoice::kJournal); }},
      {"csv of the selection", [&] { return f.commands.ExportCsv(TableChoice::kReport); }},
  };
  for (const auto& [name, command] : commands) {
    // Were a command to go on to its file dialog, it would write here.
    f.user.files = {dir / "written.mes"};
    // One Fixture serves all the commands and its log keeps growing, so only the lines from here
    // on belong to this command.
    const std::size_t before = f.user.Log().size();
    EXPECT_EQ(command(), Outcome::kRefused) << name;
    // The refusal, and no file dialog.
    EXPECT_EQ(std::vector<std::string>(f.user.Log().begin() + static_cast<long>(before),
                                       f.user.Log().end()),
              std::vector<std::string>{refused})
        << name;
    // The path queued for this command is still there, so no dialog took it.
    EXPECT_EQ(f.user.files.size(), 1u) << name;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << name;
  }
}

// OK stores what the days edit shows, whether or not the focus left it
// first: a text still unchecked gets the check of leaving the edit.
TEST(ConfirmSettings, StoresTheTypedDaysAfterTheirCheck) {
  struct Case {
    const char* typed;
    Outcome outcome;
    int days;                        // stored afterwards
    std::vector<std::string> shown;  // what the user was told
  };
  // A number out of range is moved to the nearest limit with a message and still confirmed: 500
  // becomes 366, 0 becomes 1. Text that is no number fails and keeps the 30 loaded from the file.
  const Case cases[] = {
      {"45", Outcome::kDone, 45, {}},
      {"045", Outcome::kDone, 45, {}},
      {"500", Outcome::kDone, 366, {"message: Количество дней не должно превышать 366!"}},
      {"0", Outcome::kDone, 1, {"message: Количество дней не должно быть меньше 1!"}},
      {"4x", Outcome::kFailed, 30, {"error: Ошибка: \"4x\" не является целым числом."}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    // The first line is the number of days, 30, which differs from every value a successful case
    // stores.
    WriteLines(dir / kSettingsFileName, {"30", "0"});
    Fixture f;
    ASSERT_EQ(f.commands.LoadSettings(dir.path()), "");
    f.session.settings.SetDaysText(c.typed);
    EXPECT_EQ(f.commands.ConfirmSettings(), c.outcome) << c.typed;
    EXPECT_EQ(f.session.settings.ArchiveDays(), c.days) << c.typed;
    // Read back from the disk, so a value changed only in memory would not pass; "045" must come
    // out as "45".
    EXPECT_EQ(ReadLines(dir / kSettingsFileName)[0], Decimal(c.days)) << c.typed;
    EXPECT_EQ(f.user.Log(), c.shown) << c.typed;
  }
}

}  // namespace
}  // namespace journex
