/*
 * Runs the window's commands as sequences of dialog, core call and view update. Each command
 * passes its steps to Guarded, which turns exceptions into an error box and kFailed, so callers
 * see an Outcome. The two saves share SaveTable, and the closing check reuses SaveAll. Open and
 * Search wrap their changes of the shared tables in a TablesChange, and the view must have heard
 * of the end of a change before the following steps use it.
 */
#include "commands.hpp"

#include <exception>
#include <filesystem>

#include "archive/archive_output.hpp"
#include "archive/synchronise.hpp"
#include "files/save_open.hpp"
#include "files/report.hpp"
#include "filter/filter_engine.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace journex::app {
namespace {

// Tells the views around a change of the tables, also when the change is
// abandoned half way.
class TablesChange {
 public:
  // The view is told before the tables are touched. The destructor also runs while an exception
  // unwinds, so each start gets its matching end before Guarded opens the error box.
  explicit TablesChange(CommandView& view) : view_(view) { view_.TablesAboutToChange(); }
  ~TablesChange() { view_.TablesChanged(); }
  // A copy would announce the end of the change a second time.
  TablesChange(const TablesChange&) = delete;
  TablesChange& operator=(const TablesChange&) = delete;

 private:
  CommandView& view_;
};

// Synchronisation asks through the window's dialogs.
class WindowSyncDialogs final : public SyncDialogs {
 public:
  WindowSyncDialogs(Dialogs& dialogs, CommandView& view) : dialogs_(dialogs), view_(view) {}

  bool Ask(const std::string& question) override { return dialogs_.Ask(question); }
  void ShowSettings() override { view_.ShowSettingsDialog(); }
  // A save dialog serves here to pick an existing file, so the question about replacing it is
  // switched off. A name typed without an extension gets "mes", and a path that is not a regular
  // file counts as no choice, just like Cancel.
  std::optional<std::filesystem::path> ChooseFile() override {
    const auto path = dialogs_.ChooseFile({.mode = FileDialogRequest::kSave,
                                           .title = SyncFileDialogTitle(),
                                           .proposed_name = {},
                                           .default_suffix = "mes",
                                           .confirm_overwrite = false});
    // With an error code the check does not throw on a file system failure: it returns false, and
    // the choice is dropped.
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec))
      return std::nullopt;
    return path;
  }

 private:
  Dialogs& dialogs_;
  CommandView& view_;
};

}  // namespace

std::string SaveAllDialogTitle() {
  return Ru("Сохранить всё содержимое журнала");
}
std::string SaveSelectedDialogTitle() {
  return Ru("Сохранить выбранное");
}
std::string OpenDialogTitle() {
  return Ru("Открыть файл с событиями");
}
std::string SyncFileDialogTitle() {
  return Ru("Указать файл с событиями");
}
std::string ClosingQuestion() {
  return Ru(
      "На вкладке 'Содержимое журнала' есть несохраненные события. Продолжить процедуру "
      "выхода из программы с записью их на диск? ");
}
// Plain ASCII has the same bytes in Windows-1251, so this text needs no Ru().
std::string LanguageNotInUseMessage() {
  return " Sorry, not in use yet!";
}

// The data, dialogs and view are held by reference and must outlive this object.
AppCommands::AppCommands(AppData& data, Dialogs& dialogs, CommandView& view,
                         std::function<Date()> today)
    : data_(data), dialogs_(dialogs), view_(view), today_(std::move(today)) {}

// There is no rollback: whatever the steps changed before the exception stays changed. ErrorReport
// has its own handler because its Text() is shown as it is, while what() of other exceptions is
// converted and gets a prefix.
Outcome AppCommands::Guarded(const std::function<Outcome()>& steps) {
  try {
    return steps();
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
  } catch (const std::exception& error) {
    // Anything else the library throws (a file system failure, memory) is
    // shown the same way; the program goes on.
    dialogs_.Error(Ru("Ошибка: ") + journex::ToCp1251(error.what()));
  }
  return Outcome::kFailed;
}

// The saved flag is set from the callback, as soon as the journal file is written, and not after
// SaveTable returns. If the report then fails, the command ends as kFailed but the journal still
// counts as saved for CloseCheck.
Outcome AppCommands::SaveAll() {
  return SaveTable(
      data_.journal, IsJournalEmpty(data_.journal), SaveAllDialogTitle(), &ProposedSaveAllName,
      SaveAllReportStyle(), [this] { data_.state.journal_saved = true; }, JournalWrittenStatus());
}

// Takes the report table, not the journal, so it passes no callback: journal_saved stays as it
// was, and the status shows just the report's path.
Outcome AppCommands::SaveSelected() {
  return SaveTable(data_.report, !ReportTableHasEvents(data_.report), SaveSelectedDialogTitle(),
                   &ProposedSaveSelectedName, SaveSelectedReportStyle(), {}, {});
}

Outcome AppCommands::SaveTable(const JournalTable& table, bool nothing_to_save,
                               const std::string& title,
                               std::string (*proposed_name)(int day, int month),
                               const ReportStyle& style, const std::function<void()>& after_journal,
                               const std::string& written_status) {
  return Guarded([&] {
    // Checked before the date and the dialog, so the user is not asked for a file name when there
    // is nothing to write.
    if (nothing_to_save) {
      dialogs_.Message(NoEventsToSaveMessage());
      return Outcome::kRefused;
    }
    // Asked anew for each save, so the proposed name follows the current day even when the program
    // has been running since yesterday.
    const Date today = today_();
    const auto path = dialogs_.ChooseFile({.mode = FileDialogRequest::kSave,
                                           .title = title,
                                           .proposed_name = proposed_name(today.day, today.month),
                                           .default_suffix = "mes",
                                           .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    // If this throws, neither status below is set, so the status line never claims a file that was
    // not finished.
    const auto report =
        SaveTableWithReport(table, *path, style, data_.settings.ReportAsDoc(), after_journal);
    if (!written_status.empty())
      view_.SetStatus(written_status);
    view_.SetStatus(WrittenToStatus(report));
    return Outcome::kDone;
  });
}

Outcome AppCommands::Open() {
  return Guarded([this] {
    const auto path = dialogs_.ChooseFile({.mode = FileDialogRequest::kOpen,
                                           .title = OpenDialogTitle(),
                                           .proposed_name = {},
                                           .default_suffix = "cfg",
                                           .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    // Declared outside the block because the block ends the table change before the result is
    // handled. Otherwise the message box for a rejected file would run its event loop while the
    // views still wait for TablesChanged.
    OpenOutcome opened;
    {
      TablesChange change(view_);
      opened = OpenJournalFile(*path, data_.journal, data_.report);
    }
    // A missing file is reported in the status line alone, a rejected one in a message box as
    // well. Both return before the journal tab is activated.
    switch (opened) {
      case OpenOutcome::kNotFound:
        view_.SetStatus(FileDoesNotExistStatus());
        return Outcome::kRefused;
      case OpenOutcome::kRejected:
        dialogs_.Message(FileRejectedMessage());
        view_.SetStatus(FileRejectedStatus());
        return Outcome::kRefused;
      case OpenOutcome::kOpened:
        break;
    }
    view_.ActivateJournalTab();
    view_.SetStatus(OpenedStatus(*path));
    return Outcome::kDone;
  });
}

// The order matters: the running status and busy cursor come first, then the filter inside its
// TablesChange, then the panel and report tab once the tables are settled. The cursor is restored
// by a destructor, so it also returns to normal when the filter throws, before the error box
// opens.
Outcome AppCommands::Search() {
  struct BusyCursor {
    CommandView& view;
    explicit BusyCursor(CommandView& v) : view(v) { view.SetBusyCursor(true); }
    ~BusyCursor() { view.SetBusyCursor(false); }
  };
  return Guarded([this] {
    {
      BusyCursor busy(view_);
      view_.SetStatus(SearchRunningStatus());
      // A local copy goes through the filter, and the panel takes it back afterwards. If the
      // filter throws, the panel keeps the criteria the user set.
      FilterCriteria criteria = data_.panel.Criteria();
      {
        TablesChange change(view_);
        FilterJournal(data_.journal, criteria, data_.report);
      }
      data_.panel.TakeNormalised(criteria);
      view_.PanelChanged();
      view_.ShowReportTab();
    }
    // Comes after the inner block, so the window is repainted with the normal cursor and the
    // report tab already in front.
    view_.Repaint();
    view_.SetStatus(SearchResultStatus(data_.report));
    return Outcome::kDone;
  });
}

// The core may ask questions, open the settings or request a file while it runs; the adapter sends
// these to the same dialogs and view as the other commands use.
Outcome AppCommands::Synchronise() {
  return Guarded([this] {
    WindowSyncDialogs dialogs(dialogs_, view_);
    const SyncResult result =
        SynchroniseIntoArchive(data_.journal, dialogs,
                               {.archive_days = data_.settings.ArchiveDays(),
                                .report_as_doc = data_.settings.ReportAsDoc()});
    switch (result.kind) {
      case SyncResult::kRefused:
        dialogs_.Message(result.message);
        return Outcome::kRefused;
      // Ended without a message to show, so it is passed on as a cancellation and the status line
      // is left alone.
      case SyncResult::kEnded:
        return Outcome::kCancelled;
      case SyncResult::kMerged:
        break;
    }
    view_.SetStatus(SyncCompletedStatus());
    return Outcome::kDone;
  });
}

// Answering No closes the window without saving. So does answering Yes and then cancelling the
// file dialog: SaveAll returns kCancelled, which differs from kFailed, and the result is true.
// After an error the window stays open, so the events are not lost.
bool AppCommands::CloseCheck() {
  if (!ClosingPromptNeeded(data_.journal, data_.state))
    return true;
  if (!dialogs_.Ask(ClosingQuestion()))
    return true;
  return SaveAll() != Outcome::kFailed;
}

}  // namespace journex::app
