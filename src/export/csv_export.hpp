// The journal or report table as a CSV file for spreadsheets, in the one
// CSV form of csv_writer.hpp (UTF-8 with a byte-order mark, ";", CR LF,
// quotes where needed, no blanks at a cell's end). One header row names
// the columns; the
// date is written with its four-digit year (dd.mm.yyyy), the time as the
// table has it, and a lost-events marker line becomes a row without date
// and time whose event text says that events may be lost.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "files/safe_writer.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// The header row's texts, UTF-8: "№", "Дата", "Время", "Событие",
// "Область события", "Детализация события", "Источник события".
const std::array<std::string, kColumns>& CsvColumnNames();

// "dd.mm.yy" as "dd.mm.20yy"; any other text (no date, a date without
// leading zeros) as it is.
std::string DateWithFullYear(std::string_view date_cell);

// The text of a marker line's event cell in the CSV: its cells 3 to 6
// joined by blanks without the exclamation marks, e.g. "ВОЗМОЖНА ПОТЕРЯ
// СОБЫТИЙ ЗА ПЕРИОД 6-7 лет" (Windows-1251).
std::string LostEventsText(const JournalTable& table, int row);

// Called with the share of rows written, 0 to 100, as it grows.
using ExportProgress = std::function<void(int percent)>;

// A column before the number: its header (UTF-8) and each row's cell
// (Windows-1251), e.g. the site of every event of a search over sites.
struct CsvFirstColumn {
  std::string header;
  std::function<std::string_view(int row)> cell;
};

// The whole CSV text of rows 1 to RowCount - 1 (the rows a journal file of
// the table holds), numbered 1 to n, after the first column when one is
// given.
void AppendCsvText(ByteOutput& out, const JournalTable& table,
                   const ExportProgress& progress = {}, const CsvFirstColumn* first = nullptr);
// Writes it through the safe writer.
void WriteCsvFile(const std::filesystem::path& path, const JournalTable& table,
                  const ExportProgress& progress = {}, const CsvFirstColumn* first = nullptr);

// Texts of the export commands (Windows-1251).
std::string CsvExportDialogTitle();  // "Экспорт в CSV"
std::string ExportedStatus(const std::filesystem::path& file);  // "Экспортировано в " + path

}  // namespace journex
