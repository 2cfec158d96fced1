// The synchronisation command: what it asks and says, in which order, and
// what it writes beside the chosen file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/sync_texts.hpp"
#include "base/text.hpp"
#include "files/line_io.hpp"
#include "support/test_support.hpp"
#include "sync_run.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::Ev;
using test::FileLines;
using test::JournalOf;
using test::OnDay;
using test::SyncRun;

// Runs the synchronisation command through SyncRun with scripted answers and a chosen path, then
// checks the outcome, the user's log and the files in a temporary folder. Answers and path have to
// be set before Run, because the command asks for them while it runs. Log() entries have the form
// "kind: text", which Shown builds for the expected lists, while Logged(kind) is compared with the
// bare text. The tests go from refusals, through No answers and unusable choices, to archives that
// are written, trimmed or left alone after an error.
std::string Shown(const std::string& kind, const std::string& text) {
  return kind + ": " + ToUtf8(text);
}

TEST(SynchroniseCommand, RefusalsBeforeTheCaseTable) {
  test::TempDir dir;
  const auto file = dir / "chosen.mes";
  struct Case {
    const char* name;
    JournalTable journal;
    Lines file;
    std::string message;
    bool asked;  // the first question and the file dialog came first
  };
  // One event whose date is then emptied: the table is not empty, yet the command must answer with
  // the same message as for an empty journal.
  JournalTable empty_date = JournalOf({Ev(1)});
  empty_date.SetCell(kDateColumn, 1, "");
  // The first three journals are refused before the user is asked anything; the last three get as
  // far as reading the chosen file.
  const Case cases[] = {
      {"empty journal", JournalTable(), FileLines({Ev(1)}), EmptyJournalSyncMessage(), false},
      {"empty first date", empty_date, FileLines({Ev(1)}), EmptyJournalSyncMessage(), false},
      {"journal out of order", JournalOf({Ev(3), Ev(2)}), FileLines({Ev(1)}),
       JournalNotChronologicalMessage(), false},
      {"foreign file", JournalOf({Ev(1)}), Lines{"1", "hello world"}, ForeignFileSyncMessage(),
       true},
      {"file out of order", JournalOf({Ev(9)}), FileLines({Ev(3), Ev(2)}),
       FileNotChronologicalMessage(), true},
      {"a case of the case table", JournalOf({Ev(1), Ev(2)}), FileLines({Ev(1), Ev(2)}),
       SyncCaseMessage(1), true},
  };
  for (const Case& c : cases) {
    WriteLines(file, c.file);
    SyncRun sync(c.journal);
    // The file is set even where no dialog is expected, so it is the log that proves the command
    // stopped earlier.
    sync.user.file = file;
    if (c.asked)
      sync.user.answers = {true};
    EXPECT_EQ(sync.Run(), Outcome::kRefused) << c.name;
    std::vector<std::string> expected;
    // The entries stand in the order the user meets them: the question, the dialog, then the
    // message that closes the run.
    if (c.asked)
      expected = {Shown("ask", ChooseFileQuestion()), Shown("file", SyncFileDialogTitle())};
    expected.push_back(Shown("message", c.message));
    // Comparing the whole log also catches a gap question, an archive question or a status that
    // should not have appeared.
    EXPECT_EQ(sync.user.Log(), expected) << c.name;
    EXPECT_EQ(test::FileText(file), test::TextOfLines(c.file)) << c.name;
    EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.mes")) << c.name;
  }
}

TEST(SynchroniseCommand, FirstQuestionAndFileChoice) {
  test::TempDir dir;
  // The file ends with Ev(2) and the journals below begin with it, so the two join without a gap
  // question.
  WriteLines(dir / "f.mes", FileLines({Ev(1), Ev(2)}));

  SyncRun no(JournalOf({Ev(2), Ev(3)}));
  no.user.answers = {false};
  no.user.file = dir / "f.mes";
  EXPECT_EQ(no.Run(), Outcome::kCancelled);
  // After No the log shows "settings" and no file dialog.
  EXPECT_EQ(no.user.Log(), (std::vector<std::string>{Shown("ask", ChooseFileQuestion()), "settings"}));

  // No path at all, a path where nothing exists, and a folder instead of a file: the three count
  // as a cancel, not as an error.
  for (const auto& chosen : {std::optional<fs::path>(), std::optional<fs::path>(dir / "none.mes"),
                             std::optional<fs::path>(dir.path())}) {
    SyncRun cancelled(JournalOf({Ev(2), Ev(3)}));  // no file chosen, or no such file
    cancelled.user.answers = {true};
    cancelled.user.file = chosen;
    EXPECT_EQ(cancelled.Run(), Outcome::kCancelled);
    EXPECT_EQ(cancelled.user.Log().size(), 2u);  // the question and the dialog, nothing more
  }

  SyncRun yes(JournalOf({Ev(2), Ev(3)}));
  // Two answers suffice: one for choosing a file and one for changing the archive.
  yes.user.answers = {true, true};
  yes.user.file = dir / "f.mes";
  EXPECT_EQ(yes.Run(), Outcome::kDone);
  ASSERT_EQ(yes.user.file_dialogs.size(), 1u);
  EXPECT_EQ(yes.user.file_dialogs[0].purpose, FileDialogRequest::kSyncFile);
  EXPECT_EQ(yes.user.file_dialogs[0].default_suffix, "mes");
  EXPECT_FALSE(yes.user.file_dialogs[0].confirm_overwrite);
  // The shared Ev(2) is written once, and the result goes to the archive's name beside f.mes.
  EXPECT_EQ(ReadLines(dir / "Archive_Journex-KUZ.mes"), FileLines({Ev(1), Ev(2), Ev(3)}));
}

TEST(SynchroniseCommand, GapQuestionThenArchiveQuestion) {
  // Journal and file share no event, tried with the journal later than the file and then earlier,
  // so the gap question must come in both directions.
  for (const auto& [journal, file] : {std::pair{std::vector{Ev(5)}, std::vector{Ev(1)}},
                                      std::pair{std::vector{Ev(1)}, std::vector{Ev(5)}}}) {
    test::TempDir dir;
    WriteLines(dir / "f.mes", FileLines(file));
    const std::string before = test::FileText(dir / "f.mes");

    SyncRun no(JournalOf(journal));
    no.user.answers = {true, false};  // No at the gap question ends quietly
    no.user.file = dir / "f.mes";
    EXPECT_EQ(no.Run(), Outcome::kCancelled);
    EXPECT_EQ(no.user.Logged("ask"), (std::vector<std::string>{ToUtf8(ChooseFileQuestion()),
                                                                ToUtf8(GapQuestion())}));
    EXPECT_TRUE(no.user.Logged("message").empty());

    SyncRun archive_no(JournalOf(journal));
    // The third answer is reached only after Yes at the gap question; No here must leave no
    // status, no archive and an unchanged chosen file.
    archive_no.user.answers = {true, true, false};  // No at the archive change
    archive_no.user.file = dir / "f.mes";
    EXPECT_EQ(archive_no.Run(), Outcome::kCancelled);
    EXPECT_EQ(archive_no.user.Logged("ask").back(), ToUtf8(ArchiveChangeQuestion()));
    EXPECT_TRUE(archive_no.user.Logged("status").empty());
    EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.mes"));
    EXPECT_EQ(test::FileText(dir / "f.mes"), before);
  }
}

TEST(SynchroniseCommand, WritesTheTrimmedArchiveBesideTheChosenFile) {
  test::TempDir dir;
  fs::create_directory(dir / "archive");
  // The chosen file bears the archive's own name, so the command reads and then replaces the same
  // path.
  const fs::path chosen = dir / "archive" / "Archive_Journex-KUZ.mes";
  WriteLines(chosen, FileLines({OnDay(1, 1), OnDay(2, 1)}));

  SyncRun sync(JournalOf({OnDay(2, 1), OnDay(3, 1)}));
  sync.user.answers = {true, true};
  sync.user.file = chosen;
  EXPECT_EQ(sync.Run(), Outcome::kDone);
  EXPECT_EQ(ReadLines(chosen), FileLines({OnDay(1, 1), OnDay(2, 1), OnDay(3, 1)}));
  EXPECT_TRUE(fs::exists(dir / "archive" / "Archive_Journex-KUZ.doc"));
  EXPECT_EQ(sync.user.Log(),
            (std::vector<std::string>{Shown("ask", ChooseFileQuestion()),
                                      Shown("file", SyncFileDialogTitle()),
                                      Shown("ask", ArchiveChangeQuestion()),
                                      Shown("status", SyncCompletedStatus())}));
  EXPECT_EQ(SyncCompletedStatus(),
            Ru("Синхронизация завершена. Данные записаны в файл Archive_Journex-KUZ."));

  // The settings' days trim it, and ".txt" names its report.
  SyncRun trimmed(JournalOf({OnDay(3, 1), OnDay(4, 1)}), 1, false);
  // The archive now ends with day 3, where this journal begins, so there is again no gap question.
  // The joined days 1 to 4, kept for 1 day, leave day 4 alone.
  trimmed.user.answers = {true, true};
  trimmed.user.file = chosen;
  EXPECT_EQ(trimmed.Run(), Outcome::kDone);
  EXPECT_EQ(ReadLines(chosen), FileLines({OnDay(4, 1)}));
  EXPECT_TRUE(fs::exists(dir / "archive" / "Archive_Journex-KUZ.txt"));

  // A line too short to give its date stops the command before the archive
  // question, and nothing is written.
  WriteLines(dir / "short.mes", Lines{"3", OnDay(5, 1), "05.03", OnDay(5, 2)});
  // Taken after the trimmed run, so the last check compares with the archive as that run left it.
  const std::string archive_before = test::FileText(chosen);
  SyncRun short_line(JournalOf({OnDay(6, 1)}));
  short_line.user.answers = {true, true};  // the first question and the gap question
  short_line.user.file = dir / "short.mes";
  // The result is kFailed with one "error" entry, unlike the refusals above, which give kRefused
  // and a "message".
  EXPECT_EQ(short_line.Run(), Outcome::kFailed);
  EXPECT_EQ(short_line.user.Logged("ask").size(), 2u);
  EXPECT_EQ(short_line.user.Logged("error").size(), 1u);
  EXPECT_EQ(test::FileText(chosen), archive_before);
}

}  // namespace
}  // namespace journex
