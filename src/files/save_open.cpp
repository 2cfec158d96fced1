/*
 * Saves a journal table together with its report, opens a journal file back into a table, and
 * supplies the texts and file names used around those steps. Saving writes the journal first and
 * derives the report's path from the journal's path. Opening tests the start of the text before
 * any row is filled in. Expected outcomes come back as an OpenOutcome, while failures leave as
 * exceptions.
 */
#include "files/save_open.hpp"

#include <array>
#include <memory>

#include "base/text.hpp"
#include "files/input_limits.hpp"
#include "files/journal_file.hpp"

namespace journex {
namespace fs = std::filesystem;

std::string NoEventsToSaveMessage() {
  return Ru("Нет событий для записи!");
}
std::string FileDoesNotExistStatus() {
  return Ru("Файла не существует.");
}
std::string FileRejectedMessage() {
  return Ru("Выбранный файл не соответствует программе!");
}
std::string FileRejectedStatus() {
  return Ru("Выбранный файл не соответствует программе.");
}
std::string JournalWrittenStatus() {
  return Ru("Запись журнала в файл завершена.");
}
std::string WrittenToStatus(const fs::path& report) {
  return Ru("Записано в ") + PathText(report);
}
std::string OpenedStatus(const fs::path& file) {
  return Ru("Чтение журнала из файла (") + PathText(file.filename()) + Ru(") завершено.");
}

std::string MonthName(int month) {
  static const std::array<const char*, 12> names = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Month 3 reads index 2, "March". Month 0 wraps to a huge index, so at() throws
  // std::out_of_range instead of reading outside the array.
  return names.at(static_cast<std::size_t>(month - 1));
}

std::string ProposedSaveAllName(int day, int month) {
  return "report-KUZ_" + Decimal(day) + "-" + MonthName(month);
}

std::string ProposedSaveSelectedName(int day, int month) {
  return "filtered report-KUZ_" + Decimal(day) + "-" + MonthName(month);
}

// FilterJournal copies the journal's header row into row 1 when nothing is admitted, so a heading
// in the date cell means no results.
bool IsEmptySearchResult(const JournalTable& report) {
  return report.Cell(kDateColumn, 1) == JournalHeader()[kDateColumn];
}

bool ReportTableHasEvents(const JournalTable& report) {
  return !IsJournalEmpty(report) && !IsEmptySearchResult(report);
}

fs::path SaveTableWithReport(const JournalTable& table, const fs::path& journal_path,
                             const ReportStyle& style, bool report_as_doc,
                             const std::function<void()>& after_journal) {
  WriteJournalFile(journal_path, table);
  const fs::path report_path = ReportPathFor(journal_path, report_as_doc);
  if (after_journal)
    after_journal();
  // The error_code form keeps a failed lookup of the current folder from throwing once the journal
  // is already written; the path as given then serves.
  std::error_code ec;
  fs::path absolute = fs::absolute(report_path, ec);
  if (ec)
    absolute = report_path;
  WriteReportFile(report_path, table, style, PathText(absolute));
  return report_path;
}

OpenOutcome OpenJournalFile(const fs::path& path, JournalTable& journal, JournalTable& report) {
  std::error_code ec;
  // Tested before the tables are cleared, so a missing path or a folder leaves both untouched.
  if (!fs::is_regular_file(path, ec))
    return OpenOutcome::kNotFound;
  ClearJournalTable(report);
  ClearJournalTable(journal);
  ArrivingText text(path);
  try {
    if (!CheckJournalText(text.WaitForLines(2)))
      return OpenOutcome::kRejected;
  } catch (const NotJournalFile& error) {
    throw NotJournalFileError(path, error);
  }
  try {
    FillJournalFromText(text, journal);
  } catch (const LineLimitReached&) {
    // Rows may already have been filled in when the limit is met; clearing keeps a partial journal
    // from being shown.
    ClearJournalTable(journal);
    throw LineLimitError(path);
  }
  return OpenOutcome::kOpened;
}

}  // namespace journex
