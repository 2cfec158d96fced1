// The export commands: a table written in a form for other programs.
#include "commands/journal_commands.hpp"

#include "base/platform.hpp"
#include "base/text.hpp"
#include "export/csv_export.hpp"
#include "export/journal_summary.hpp"
#include "files/save_open.hpp"

namespace journex {

std::string SavePdfDialogTitle() {
  return Ru("Сохранить отчет в PDF");
}
std::string OrientationQuestion() {
  return Ru("Ориентация страниц отчета:");
}
std::vector<std::string> OrientationChoices() {
  return {Ru("Альбомная (все столбцы журнала в строку)"), Ru("Книжная")};
}

// Joins the parts with "_": the journal file's stem, a word for a selection, `what` if given, then
// the first and last event days. When the events all fall on one day, that day appears once.
std::string Commands::ProposedExportName(TableChoice choice, const std::string& suffix,
                                         const std::string& what) const {
  const bool selection = choice == TableChoice::kReport;
  const JournalTable& table = selection ? session_.report : session_.journal;
  // StartRead clears `journal_file`, so a journal read from the panel gets the fixed stem.
  std::string name = session_.journal_file.empty() ? std::string("report-KUZ")
                                                   : PathText(session_.journal_file.stem());
  if (selection)
    name += "_" + Ru("выборка");
  if (!what.empty())
    name += "_" + what;
  const JournalSummary summary = SummariseJournal(table);
  // Testing `first` stands for `last` too: the summary is relied on to set both or neither.
  if (summary.first) {
    const std::string first = FileNameDay(*summary.first);
    const std::string last = FileNameDay(*summary.last);
    name += "_" + first;
    if (last != first)
      name += "_" + last;
  } else {
    // No dated event: the day the export is made tells the names apart.
    const CalendarDate today = today_();
    // The year is passed on as a count from 2000, so 2025 becomes 25.
    name += "_" + FileNameDay({.year = today.year - 2000, .month = today.month, .day = today.day});
  }
  // Characters no file name may hold (a name the system spelled in letters
  // Windows-1251 lacks comes as '?').
  for (char& c : name) {
    // The cast keeps Windows-1251 letters: where char is signed, their bytes are negative and
    // would otherwise count as below 0x20 and become "_".
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20)
      c = '_';
  }
  return name + "." + suffix;
}

Outcome Commands::ExportCsv(TableChoice choice) {
  return ExportTable(choice, CsvExportDialogTitle(), "csv",
                     [](const JournalTable& table, const std::filesystem::path& path,
                        const std::function<void(int)>& progress) {
                       WriteCsvFile(path, table, progress);
                     });
}

Outcome Commands::ExportTable(TableChoice choice, const std::string& title,
                              const std::string& suffix, const TableWriter& write) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    // HasEventsToSave has already told the user when it returns false, so a refusal needs no text
    // here.
    if (!HasEventsToSave(selection ? session_.report : session_.journal, selection))
      return Outcome::kRefused;
    return ExportChecked(choice, title, suffix, write);
  });
}

Outcome Commands::ExportPdf(TableChoice choice, const ReportWriter& write) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    if (!HasEventsToSave(selection ? session_.report : session_.journal, selection))
      return Outcome::kRefused;
    // The answer is an index into OrientationChoices: 0 is landscape, 1 portrait. The order of
    // that list, `proposed` and the test of `*chosen` have to agree.
    const std::optional<int> chosen =
        dialogs_.Choose({.purpose = ChoiceRequest::kPageOrientation,
                         .title = SavePdfDialogTitle(),
                         .question = OrientationQuestion(),
                         .choices = OrientationChoices(),
                         .proposed = session_.report_portrait ? 1 : 0});
    if (!chosen)
      return Outcome::kCancelled;
    // Stored before the file is chosen, so the next export or print starts from this orientation
    // even if the file dialog is cancelled.
    session_.report_portrait = *chosen == 1;
    const PageOrientation orientation =
        session_.report_portrait ? PageOrientation::kPortrait : PageOrientation::kLandscape;
    return ExportChecked(choice, SavePdfDialogTitle(), "pdf",
                         [&](const JournalTable& table, const std::filesystem::path& path,
                             const std::function<void(int)>& progress) {
                           write(table, path, orientation, progress);
                         });
  });
}

// Within Guarded, once the table is known to hold events.
Outcome Commands::ExportChecked(TableChoice choice, const std::string& title,
                                const std::string& suffix, const TableWriter& write) {
  const bool selection = choice == TableChoice::kReport;
  const JournalTable& table = selection ? session_.report : session_.journal;
  const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kExportFile,
                                         .mode = FileDialogRequest::kSave,
                                         .title = title,
                                         .proposed_name = ProposedExportName(choice, suffix),
                                         .default_suffix = suffix,
                                         .confirm_overwrite = true});
  if (!path)
    return Outcome::kCancelled;
  // Returns the progress to 0 on leaving, also when `write` throws: unwinding runs this destructor
  // before RunGuarded's handler shows the error, so the bar is gone by then.
  struct ProgressEnd {
    Dialogs& dialogs;
    ~ProgressEnd() { dialogs.Progress(0); }
  } progress_end{dialogs_};
  write(table, *path, [this](int percent) { dialogs_.Progress(percent); });
  dialogs_.Status(ExportedStatus(*path));
  return Outcome::kDone;
}

Outcome Commands::PrintTable(
    TableChoice choice, const std::function<void(const JournalTable&, PageOrientation&)>& print) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    const JournalTable& table = selection ? session_.report : session_.journal;
    if (!HasEventsToSave(table, selection))
      return Outcome::kRefused;
    PageOrientation orientation =
        session_.report_portrait ? PageOrientation::kPortrait : PageOrientation::kLandscape;
    // `print` gets the orientation by reference and may change it. What it leaves there is
    // remembered for the next export or print, but not if it throws.
    print(table, orientation);
    session_.report_portrait = orientation == PageOrientation::kPortrait;
    return Outcome::kDone;
  });
}

Outcome Commands::CountEvents(TableChoice choice, const std::optional<DayPeriod>& period,
                              EventStatistics& counts) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    const JournalTable& table = selection ? session_.report : session_.journal;
    // A report table without events is not counted at all but gives a default EventStatistics. The
    // `journex::` is needed because the bare name would find this member function.
    counts = selection && !ReportTableHasEvents(table) ? EventStatistics{}
                                                      : journex::CountEvents(table, period);
    return Outcome::kDone;
  });
}

}  // namespace journex
