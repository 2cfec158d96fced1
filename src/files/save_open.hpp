// The steps of the Save all, Save selected and Open commands, without any
// window: the desktop program and the command-line tool both call these.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "files/line_io.hpp"
#include "files/report.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// Texts of the commands (Windows-1251).
std::string NoEventsToSaveMessage();   // "Нет событий для записи!"
std::string FileDoesNotExistStatus();  // "Файла не существует."
std::string FileRejectedMessage();  // "Выбранный файл не соответствует программе!"
std::string FileRejectedStatus();  // "Выбранный файл не соответствует программе."
std::string JournalWrittenStatus();  // "Запись журнала в файл завершена."
std::string WrittenToStatus(const std::filesystem::path& report);  // "Записано в " + path
std::string OpenedStatus(const std::filesystem::path& file);

// English month name, 1 to 12.
std::string MonthName(int month);
// The names the save dialogs propose: "report-KUZ_5-March" and
// "filtered report-KUZ_5-March".
std::string ProposedSaveAllName(int day, int month);
std::string ProposedSaveSelectedName(int day, int month);

// The empty-result marker of the report table: "   Дата" in row 1.
bool IsEmptySearchResult(const JournalTable& report);
// Save selected has something to write: row 1 has a date and is not the
// empty-result marker.
bool ReportTableHasEvents(const JournalTable& report);

// Writes the table as a journal file at `journal_path`, then its report
// beside it. `after_journal` runs once the journal file is written (before
// the report), so a failing report leaves its effect in place. Returns the
// report's path. ErrorReport when a file cannot be written.
std::filesystem::path SaveTableWithReport(const JournalTable& table,
                                          const std::filesystem::path& journal_path,
                                          const ReportStyle& style, bool report_as_doc,
                                          const std::function<void()>& after_journal = {});

enum class OpenOutcome { kNotFound, kRejected, kOpened };

// Open: empties both tables, reads the file, tests its second line and
// fills the journal table. A file that does not exist changes nothing.
// ErrorReport when the file cannot be read or tested, or its count line is
// not a number (both tables then stay emptied).
OpenOutcome OpenJournalFile(const std::filesystem::path& path, JournalTable& journal,
                            JournalTable& report);

}  // namespace journex
