/*
 * Carries out the user's commands on the session's journal and report tables: reading from the
 * panel, opening, saving, searching, synchronising, settings and closing. File and search commands
 * run their steps inside Guarded, which turns exceptions into an error dialog and kFailed, so the
 * steps can simply throw. Changes to the tables go through ChangeTables, which puts the observer's
 * two calls around them. A read begins with StartRead and ends in FinishRead, which hands a
 * complete or partial image to Decode; a search then fills the report table from the journal.
 */
#include "commands/journal_commands.hpp"

#include <exception>
#include <filesystem>
#include <utility>

#include "archive/archive_output.hpp"
#include "archive/merged_lines.hpp"
#include "archive/sync_decision.hpp"
#include "archive/sync_texts.hpp"
#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "files/save_open.hpp"
#include "filter/filter_engine.hpp"
#include "journal/decoder.hpp"
#include "link/transfer_texts.hpp"

namespace journex {
namespace fs = std::filesystem;

std::string SaveAllDialogTitle() {
  return Ru("Сохранить всё содержимое журнала");
}
std::string SaveSelectedDialogTitle() {
  return Ru("Сохранить выбранное");
}
std::string OpenDialogTitle() {
  return Ru("Открыть файл с событиями");
}
std::string ClosingQuestion() {
  return Ru(
      "На вкладке 'Содержимое журнала' есть несохраненные события. Продолжить процедуру "
      "выхода из программы с записью их на диск? ");
}
std::string LanguageNotInUseMessage() {
  return " Sorry, not in use yet!";
}

// What Save all and Save selected differ in.
struct Commands::SaveRequest {
  const JournalTable& table;
  bool selection;  // which "nothing to save" rule holds
  std::string title;
  std::string (*proposed_name)(int day, int month);
  const ReportStyle& style;
  bool marks_saved;  // Save all: the journal counts as saved once written
};

// `observer` may be null, which ChangeTables checks. `today` is called afresh when a file name
// needs a date, so a program left running over midnight proposes the new day.
Commands::Commands(Session& session, Dialogs& dialogs, TablesObserver* observer,
                   std::function<CalendarDate()> today)
    : session_(session), dialogs_(dialogs), observer_(observer), today_(std::move(today)) {}

// An ErrorReport's text is shown as it stands, while what() of a standard exception is converted
// to Windows-1251 and gets a prefix. Both end in kFailed, so callers can tell an error from a
// cancelled or refused command.
Outcome RunGuarded(Dialogs& dialogs, const std::function<Outcome()>& steps) {
  try {
    return steps();
  } catch (const ErrorReport& error) {
    dialogs.Error(error.Text());
  } catch (const std::exception& error) {
    dialogs.Error(Ru("Ошибка: ") + ToCp1251(error.what()));
  }
  return Outcome::kFailed;
}

Outcome Commands::Guarded(const std::function<Outcome()>& steps) {
  return RunGuarded(dialogs_, steps);
}

// Runs `change` at once and returns after the observer's second call, so callers can capture
// locals by reference and show their messages with the tables settled.
void Commands::ChangeTables(const std::function<void()>& change) {
  // The observer hears of the end also when the change is abandoned.
  struct Around {
    TablesObserver* observer;
    explicit Around(TablesObserver* o) : observer(o) {
      if (observer != nullptr)
        observer->TablesAboutToChange();
    }
    ~Around() {
      if (observer != nullptr)
        observer->TablesChanged();
    }
    // A copy would call TablesChanged a second time for one change.
    Around(const Around&) = delete;
    Around& operator=(const Around&) = delete;
  } around(observer_);
  change();
}

// ---- reading from the panel ----

void Commands::StartRead() {
  session_.state.journal_from_panel = true;
  // The rows about to arrive come from no file, so the old name must not lead the proposed export
  // names.
  session_.journal_file.clear();
  ChangeTables([this] {
    ClearJournalTable(session_.journal);
    ClearJournalTable(session_.report);
  });
  dialogs_.Progress(0);
  dialogs_.Status(TransferRunningStatus());
}

void Commands::CancelRead() {
  dialogs_.Progress(0);
  dialogs_.Status(CancelledStatus());
}

// A cancelled transfer gets no text here, since CancelRead has the status for it. With no answer
// there is nothing to decode, so the tables stay as StartRead left them.
Outcome Commands::FinishRead(const TransferResult& result, const JournalImage& image) {
  switch (result.outcome) {
    case TransferOutcome::kCancelled:
      return Outcome::kCancelled;
    case TransferOutcome::kNoAnswer:
      dialogs_.Progress(0);
      dialogs_.Status(NoAnswerStatus());
      dialogs_.Message(NoAnswerMessage(result));
      return Outcome::kRefused;
    case TransferOutcome::kIncomplete: {
      dialogs_.Progress(0);
      dialogs_.Status(NoAnswerStatus());
      dialogs_.Message(NoAnswerMessage(result));
      dialogs_.Pause(200);
      dialogs_.Status(IncompleteStatus());
      dialogs_.Progress(0);
      dialogs_.Status(IncompleteStatus());
      // What did arrive is still decoded and shown, but success is turned into kRefused because
      // the journal is only a part; a kFailed from Decode is passed on.
      const Outcome decoded = Decode(image);
      return decoded == Outcome::kFailed ? decoded : Outcome::kRefused;
    }
    case TransferOutcome::kComplete:
      dialogs_.Progress(100);
      dialogs_.Pause(200);
      dialogs_.Progress(0);
      dialogs_.Status(CompleteStatus(result.event_count));
      dialogs_.Message(CompleteMessage(result.event_count));
      return Decode(image);
  }
  return Outcome::kFailed;
}

Outcome Commands::Decode(const JournalImage& image) {
  return Guarded([&] {
    DecodeOutcome decoded;
    // `decoded` lives outside the lambda so that the messages can wait until ChangeTables has
    // returned: the observer has then been told of the new rows before a dialog opens.
    ChangeTables([&] {
      ClearJournalTable(session_.journal);
      decoded = DecodeJournal(image, session_.journal);
    });
    Outcome outcome = Outcome::kDone;
    // Both conditions can hold for one image; then both messages appear. The outcome is kRefused,
    // though the decoded events stay in the table.
    if (decoded.events_not_received != 0) {
      dialogs_.Message(EventsBeyondImageMessage());
      outcome = Outcome::kRefused;
    }
    if (decoded.non_standard) {
      dialogs_.Message(NonStandardJournalMessage());
      dialogs_.Status(NonStandardJournalStatus());
      outcome = Outcome::kRefused;
    }
    return outcome;
  });
}

// ---- files ----

bool Commands::HasEventsToSave(const JournalTable& table, bool selection) {
  if (selection ? ReportTableHasEvents(table) : !IsJournalEmpty(table))
    return true;
  dialogs_.Message(NoEventsToSaveMessage());
  return false;
}

Outcome Commands::SaveAll() {
  return SaveTable({.table = session_.journal,
                    .selection = false,
                    .title = SaveAllDialogTitle(),
                    .proposed_name = &ProposedSaveAllName,
                    .style = SaveAllReportStyle(),
                    .marks_saved = true});
}

Outcome Commands::SaveSelected() {
  return SaveTable({.table = session_.report,
                    .selection = true,
                    .title = SaveSelectedDialogTitle(),
                    .proposed_name = &ProposedSaveSelectedName,
                    .style = SaveSelectedReportStyle(),
                    .marks_saved = false});
}

Outcome Commands::SaveTable(const SaveRequest& request) {
  return Guarded([&] {
    if (!HasEventsToSave(request.table, request.selection))
      return Outcome::kRefused;
    // One reading of the date gives both day and month, so they belong together even around
    // midnight.
    const CalendarDate today = today_();
    const auto path =
        dialogs_.ChooseFile({.purpose = FileDialogRequest::kSaveJournal,
                             .mode = FileDialogRequest::kSave,
                             .title = request.title,
                             .proposed_name = request.proposed_name(today.day, today.month),
                             .default_suffix = "mes",
                             .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    // The mark is set when the writer makes the callback, not when the whole call returns. The
    // `||` keeps an earlier true: Save selected passes false and must not undo what Save all has
    // set.
    const fs::path report = SaveTableWithReport(
        request.table, *path, request.style, session_.settings.ReportAsDoc(),
        [&] { session_.state.journal_saved = session_.state.journal_saved || request.marks_saved; });
    if (request.marks_saved)
      dialogs_.Status(JournalWrittenStatus());
    dialogs_.Status(WrittenToStatus(report));
    return Outcome::kDone;
  });
}

Outcome Commands::Open() {
  return Guarded([this] {
    const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kOpenJournal,
                                           .mode = FileDialogRequest::kOpen,
                                           .title = OpenDialogTitle(),
                                           .proposed_name = {},
                                           .default_suffix = "cfg",
                                           .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    return OpenChosen(*path);
  });
}

Outcome Commands::OpenFile(const std::filesystem::path& path) {
  return Guarded([&] { return OpenChosen(path); });
}

Outcome Commands::OpenChosen(const std::filesystem::path& path) {
  OpenOutcome opened = OpenOutcome::kNotFound;
  ChangeTables([&] { opened = OpenJournalFile(path, session_.journal, session_.report); });
  switch (opened) {
    case OpenOutcome::kNotFound:
      dialogs_.Status(FileDoesNotExistStatus());
      return Outcome::kRefused;
    case OpenOutcome::kRejected:
      // The program's message, and for a journal image what reads one.
      dialogs_.Message(FileRejectedMessage() + JournalImageHint(path));
      dialogs_.Status(FileRejectedStatus());
      return Outcome::kRefused;
    case OpenOutcome::kOpened:
      break;
  }
  // Set only after success: on a refusal or an exception the name that leads the export names
  // stays as it was.
  session_.journal_file = path;
  dialogs_.Status(OpenedStatus(path));
  return Outcome::kDone;
}

Outcome Commands::WriteJournalFile(TableChoice choice) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    const JournalTable& table = selection ? session_.report : session_.journal;
    if (!HasEventsToSave(table, selection))
      return Outcome::kRefused;
    const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kSaveJournal,
                                           .mode = FileDialogRequest::kSave,
                                           .title = selection ? SaveSelectedDialogTitle()
                                                              : SaveAllDialogTitle(),
                                           .proposed_name = {},
                                           .default_suffix = "mes",
                                           .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    // Qualified to reach the free function, since the bare name finds this member. Unlike SaveAll,
    // this leaves `journal_saved` alone, so the closing question can still come.
    journex::WriteJournalFile(*path, table);
    return Outcome::kDone;
  });
}

Outcome Commands::WriteReport(bool selected) {
  return Guarded([&] {
    if (!HasEventsToSave(session_.journal, selected))
      return Outcome::kRefused;
    const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kSaveReport,
                                           .mode = FileDialogRequest::kSave,
                                           .title = selected ? SaveSelectedDialogTitle()
                                                             : SaveAllDialogTitle(),
                                           .proposed_name = {},
                                           .default_suffix = "doc",
                                           .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    std::error_code ec;
    // If no absolute path can be made, the path is used as given instead of the command failing.
    fs::path absolute = fs::absolute(*path, ec);
    if (ec)
      absolute = *path;
    WriteReportFile(*path, session_.journal,
                    selected ? SaveSelectedReportStyle() : SaveAllReportStyle(),
                    PathText(absolute));
    dialogs_.Status(WrittenToStatus(*path));
    return Outcome::kDone;
  });
}

// ---- search and synchronisation ----

Outcome Commands::Search() {
  // A copy, which the search may normalise. It goes back to the panel only when the search is
  // done, so an error leaves the panel's entries as they were.
  FilterCriteria criteria = session_.panel.Criteria();
  const Outcome outcome = SearchWith(criteria);
  if (outcome == Outcome::kDone)
    session_.panel.TakeNormalised(criteria);
  return outcome;
}

Outcome Commands::Search(FilterCriteria criteria) {
  return SearchWith(criteria);
}

Outcome Commands::SearchWith(FilterCriteria& criteria) {
  return Guarded([&] {
    dialogs_.Status(SearchRunningStatus());
    ChangeTables([&] { FilterJournal(session_.journal, criteria, session_.report); });
    dialogs_.Status(SearchResultStatus(session_.report));
    return Outcome::kDone;
  });
}

// Checks come first, then the questions and last the writing: a refusal, a cancelled dialog or a
// No returns before WriteArchiveFiles is reached.
Outcome Commands::Synchronise() {
  return Guarded([this] {
    if (const std::optional<std::string> refusal = JournalSyncRefusal(session_.journal)) {
      dialogs_.Message(*refusal);
      return Outcome::kRefused;
    }
    if (!dialogs_.Ask(ChooseFileQuestion())) {
      dialogs_.ShowSettings();
      return Outcome::kCancelled;
    }
    const std::optional<fs::path> path =
        dialogs_.ChooseFile({.purpose = FileDialogRequest::kSyncFile,
                             .mode = FileDialogRequest::kSave,
                             .title = SyncFileDialogTitle(),
                             .proposed_name = {},
                             .default_suffix = "mes",
                             .confirm_overwrite = false});
    // The dialog is in saving mode and may give a name that no file has. The chosen file is read
    // below, so a missing one ends the command like a cancelled dialog; a lookup that fails counts
    // as missing too.
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
      return Outcome::kCancelled;
    // Optional so that the object can be built inside the try and used after it. `file_text` ends
    // with the try block, so `sync` must not depend on it later.
    std::optional<FileSync> sync;
    try {
      ArrivingText file_text(*path);
      sync.emplace(session_.journal, file_text);
    } catch (const LineLimitReached&) {
      // The path is added to the error here, where it is known; the new exception travels on to
      // Guarded.
      throw LineLimitError(*path);
    } catch (const NotJournalFile& error) {
      throw NotJournalFileError(*path, error);
    }
    const SyncDecision& decision = sync->Decision();
    if (decision.Refused()) {
      // The program's message; for a journal image, what reads one.
      const bool foreign = decision.refusal == ForeignFileSyncMessage();
      dialogs_.Message(decision.refusal + (foreign ? JournalImageHint(*path) : std::string()));
      return Outcome::kRefused;
    }
    // `join` may be dereferenced only now that Refused() has been ruled out. Where the join has no
    // such question to ask, the user goes straight to the final one.
    if (decision.join->AsksGapQuestion() && !dialogs_.Ask(GapQuestion()))
      return Outcome::kCancelled;
    const MergedLines merged = sync->Merged();
    // The trimming reads every date key before the question.
    const std::size_t first = FirstKeptLine(merged, session_.settings.ArchiveDays());
    if (!dialogs_.Ask(ArchiveChangeQuestion()))
      return Outcome::kCancelled;
    // Line i of the output is merged[first + i]: with 500 merged lines and `first` at 120, 380
    // lines are written, those with indexes 120 to 499. The output goes to the folder of the
    // chosen file.
    WriteArchiveFiles(
        merged.size() - first, [&](std::size_t i) { return merged[first + i]; },
        path->parent_path(), session_.settings.ReportAsDoc());
    dialogs_.Status(SyncCompletedStatus());
    return Outcome::kDone;
  });
}

// ---- settings ----

std::string Commands::LoadSettings(const fs::path& dir) {
  LoadedSettings loaded = journex::LoadSettings(dir);
  // The loaded state is taken over even when there is an error text, which is returned for the
  // caller to show; an empty text means no error.
  session_.settings = SettingsDialogModel(std::move(loaded.state));
  return loaded.error;
}

bool Commands::DaysEditLeft() {
  try {
    // A message here tells of a value that was corrected, so the edit may still be left. Only the
    // thrown ErrorReport, for a text that is no number, gives false.
    if (const std::optional<std::string> message = session_.settings.ArchiveLengthExit())
      dialogs_.Message(*message);
    return true;
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());  // the text stays in the edit
    return false;
  }
}

Outcome Commands::ConfirmSettings() {
  // OK stores what the edit shows, however it is pressed: a text the focus
  // has not yet left is checked first, with the message and correction of
  // leaving the edit (a checked text passes unchanged and silently).
  if (!DaysEditLeft())
    return Outcome::kFailed;  // not a number: nothing is stored
  if (const std::optional<std::string> message = session_.settings.Confirm()) {
    dialogs_.Message(*message);
    return Outcome::kRefused;
  }
  return Outcome::kDone;
}

// ---- closing ----

bool Commands::CloseCheck() {
  if (!ClosingPromptNeeded(session_.journal, session_.state))
    return true;
  if (!dialogs_.Ask(ClosingQuestion()))
    return true;
  // Only a failed save keeps the program open. Cancelling the file dialog gives kCancelled, which
  // lets it close just as a No to the question does.
  return SaveAll() != Outcome::kFailed;
}

}  // namespace journex
