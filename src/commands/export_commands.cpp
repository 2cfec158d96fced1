// The export commands: a table written in a form for other programs.
#include "commands/journal_commands.hpp"

#include "export/csv_export.hpp"
#include "files/save_open.hpp"

namespace journex {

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
    const JournalTable& table = selection ? session_.report : session_.journal;
    if (!HasEventsToSave(table, selection))
      return Outcome::kRefused;
    const CalendarDate today = today_();
    const auto path = dialogs_.ChooseFile(
        {.purpose = FileDialogRequest::kExportFile,
         .mode = FileDialogRequest::kSave,
         .title = title,
         .proposed_name = selection ? ProposedSaveSelectedName(today.day, today.month)
                                    : ProposedSaveAllName(today.day, today.month),
         .default_suffix = suffix,
         .confirm_overwrite = true});
    if (!path)
      return Outcome::kCancelled;
    struct ProgressEnd {
      Dialogs& dialogs;
      ~ProgressEnd() { dialogs.Progress(0); }
    } progress_end{dialogs_};
    write(table, *path, [this](int percent) { dialogs_.Progress(percent); });
    dialogs_.Status(ExportedStatus(*path));
    return Outcome::kDone;
  });
}

Outcome Commands::PrintTable(TableChoice choice,
                             const std::function<void(const JournalTable&)>& print) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    const JournalTable& table = selection ? session_.report : session_.journal;
    if (!HasEventsToSave(table, selection))
      return Outcome::kRefused;
    print(table);
    return Outcome::kDone;
  });
}

Outcome Commands::CountEvents(TableChoice choice, const std::optional<DayPeriod>& period,
                              EventStatistics& counts) {
  return Guarded([&] {
    const bool selection = choice == TableChoice::kReport;
    const JournalTable& table = selection ? session_.report : session_.journal;
    counts = selection && !ReportTableHasEvents(table) ? EventStatistics{}
                                                      : journex::CountEvents(table, period);
    return Outcome::kDone;
  });
}

}  // namespace journex
