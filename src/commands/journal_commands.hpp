// The program's commands, once for both faces: reading from the panel and
// decoding, Save all, Save selected, Open, the search, synchronisation,
// the settings and the closing check. Each works on a Session, speaks to
// its user only through Dialogs, and returns its outcome. The window calls
// them from its clicks, journex-cli from its arguments. A command that an
// error report abandons shows it (Dialogs::Error) and leaves what it had
// already changed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/dialogs.hpp"
#include "commands/session.hpp"
#include "export/event_stats.hpp"
#include "filter/filter_criteria.hpp"
#include "journal/image.hpp"
#include "link/transfer.hpp"

namespace journex {

enum class Outcome {
  kDone,       // the command did its work
  kRefused,    // it ended with its own message (nothing to save, ...)
  kCancelled,  // the user cancelled a dialog or answered No
  kFailed,     // an error report abandoned it
};

// Runs a command's steps: an error report that abandons them (or anything
// else thrown: a file system failure, memory) is shown by `dialogs`, and
// the command has failed; the program goes on.
Outcome RunGuarded(Dialogs& dialogs, const std::function<Outcome()>& steps);

// Texts of the commands (Windows-1251).
std::string SaveAllDialogTitle();       // "Сохранить всё содержимое журнала"
std::string SaveSelectedDialogTitle();  // "Сохранить выбранное"
std::string OpenDialogTitle();          // "Открыть файл с событиями"
std::string ClosingQuestion();
std::string LanguageNotInUseMessage();  // " Sorry, not in use yet!"

enum class TableChoice { kJournal, kReport };

// The pages of a printed or PDF report; landscape gives the journal's
// seven columns the room they need.
enum class PageOrientation { kLandscape, kPortrait };
// The PDF dialog's texts (Windows-1251): its title "Сохранить отчет в PDF",
// its question and the two choices, landscape first.
std::string SavePdfDialogTitle();
std::string OrientationQuestion();
std::vector<std::string> OrientationChoices();

class Commands {
 public:
  Commands(Session& session, Dialogs& dialogs, TablesObserver* observer,
           std::function<CalendarDate()> today);

  // ---- reading from the panel ----
  // The read command's own steps before the transfer starts: the journal
  // counts as read from the panel, both tables are emptied, the progress
  // shows 0 and the status says the transfer runs.
  void StartRead();
  // The cancel command: progress 0 and the cancelled status.
  void CancelRead();
  // Once the transfer has ended: what its outcome shows (status texts,
  // message, the progress and the pauses between them, in order), then the
  // image decoded as far as it was filled (complete and incomplete only).
  // A cancelled transfer shows nothing (the cancel command already did).
  Outcome FinishRead(const TransferResult& result, const JournalImage& image);
  // The decoder into the emptied journal table, with its messages; kRefused
  // when it reported anything.
  Outcome Decode(const JournalImage& image);

  // ---- files ----
  Outcome SaveAll();
  Outcome SaveSelected();
  Outcome Open();
  // Open of a file named without the dialog (the file the program was
  // started with): the same steps, messages and status texts from there on.
  Outcome OpenFile(const std::filesystem::path& path);
  // The journal file alone, without its report: the journal table (as a
  // decoded image is saved) or the report table (as a selection is).
  Outcome WriteJournalFile(TableChoice table);
  // The journal table's report alone, laid out as Save all's report or, with
  // `selected`, as Save selected's.
  Outcome WriteReport(bool selected);

  // ---- exports (export_commands.cpp) ----
  // The journal table, or the report table (the search's result), as a CSV
  // file for spreadsheets; the save dialog proposes the name Save all (or
  // Save selected) proposes, with ".csv".
  Outcome ExportCsv(TableChoice table);
  // The same steps with another writer (the PDF report, which the faces
  // with Qt bring): the "nothing to save" check, the save dialog with its
  // title and extension, the writer with the progress, the status.
  using TableWriter = std::function<void(const JournalTable& table,
                                         const std::filesystem::path& path,
                                         const std::function<void(int percent)>& progress)>;
  Outcome ExportTable(TableChoice table, const std::string& title, const std::string& suffix,
                      const TableWriter& write);
  // The report as a PDF file: the "nothing to save" check, the page
  // orientation asked (the last one chosen proposed, landscape at first),
  // the save dialog, the writer with the progress, the status.
  using ReportWriter = std::function<void(const JournalTable& table,
                                          const std::filesystem::path& path,
                                          PageOrientation orientation,
                                          const std::function<void(int percent)>& progress)>;
  Outcome ExportPdf(TableChoice table, const ReportWriter& write);
  // Printing: the "nothing to save" check, then `print` with the table and
  // the orientation the pages start with (the last one chosen), which the
  // print dialog may change: the one it leaves is kept for the next report.
  Outcome PrintTable(TableChoice table,
                     const std::function<void(const JournalTable&, PageOrientation&)>& print);
  // The name an export's save dialog proposes, with its extension: the
  // journal file's name without its extension (or "report-KUZ" for a
  // journal read from the panel), "выборка" for the search's result, the
  // words given (`what`, e.g. for a picture), then the days of the
  // table's first and last event; e.g. «Объект 7_выборка_2007-12-14_2007-12-20.csv».
  std::string ProposedExportName(TableChoice table, const std::string& suffix,
                                 const std::string& what = {}) const;
  // The counts for the statistics of the journal or report table (a search
  // that found nothing counts nothing), within the period when one is given.
  Outcome CountEvents(TableChoice table, const std::optional<DayPeriod>& period,
                      EventStatistics& counts);

  // ---- search and synchronisation ----
  // The search with the filter panel's criteria; the panel then shows them
  // normalised.
  Outcome Search();
  // The search with given criteria (the panel is left as it is).
  Outcome Search(FilterCriteria criteria);
  Outcome Synchronise();

  // ---- settings ----
  // Loads "Settings.set" from `dir` into the session at start-up. Returns
  // the error report of a broken file to show once the program is up (the
  // defaults are then used), or empty.
  std::string LoadSettings(const std::filesystem::path& dir);
  // The settings dialog's days edit is left: its check, with its message or
  // error report. False when the text stays as typed (not a number).
  bool DaysEditLeft();
  // OK in the settings dialog: the edit's text checked first when it holds
  // an unchecked one, then stored and written. kFailed when the text is not
  // a number (its error report shown, nothing stored: the dialog stays
  // open); kRefused when the file could not be written (its message shown,
  // the new values in effect).
  Outcome ConfirmSettings();

  // ---- closing ----
  // True when the program may close. Only a Save all abandoned by an
  // error report keeps it open.
  bool CloseCheck();

 private:
  struct SaveRequest;
  Outcome SaveTable(const SaveRequest& request);
  // Open's steps once the file is chosen.
  Outcome OpenChosen(const std::filesystem::path& path);
  // The one "nothing to save" check: false, with its message, when the
  // table holds no event to write.
  bool HasEventsToSave(const JournalTable& table, bool selection);
  Outcome SearchWith(FilterCriteria& criteria);
  // The save dialog of an export, the writer and the status.
  Outcome ExportChecked(TableChoice table, const std::string& title, const std::string& suffix,
                        const TableWriter& write);
  // Runs a command's steps, showing an error report that abandons them.
  Outcome Guarded(const std::function<Outcome()>& steps);
  void ChangeTables(const std::function<void()>& change);

  Session& session_;
  Dialogs& dialogs_;
  TablesObserver* observer_;
  std::function<CalendarDate()> today_;
};

}  // namespace journex
