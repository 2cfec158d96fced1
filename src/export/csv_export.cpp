#include "export/csv_export.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "export/csv_writer.hpp"
#include "journal/event_time.hpp"

namespace journex {
namespace {

using ByteTable = std::array<CsvWriter::ByteInCell, 256>;

// The cell bytes of the one CSV form, for a whole event line: its cell
// separator becomes ";".
const ByteTable& LineTable() {
  static const ByteTable table = [] {
    ByteTable t = CsvWriter::CellBytes();
    CsvWriter::ByteInCell& separator = t[static_cast<unsigned char>(kSeparator)];
    separator.bytes = {kCsvSeparator, 0, 0, 0};
    separator.size = 1;
    return t;
  }();
  return table;
}

// "dd.mm.yy" with digits: a date whose year is written with its century.
bool IsShortDate(std::string_view date) {
  return ParseDateCell(date).has_value();
}

// The usual event line in one pass: its six cells one after another,
// each followed by the separator, none needing quotes. Written at `at` as
// ";" and the cells separated by ";" (the date with its full year); returns
// the end, or nothing (and what it wrote is to be written over) when the
// line is not such a line. Room is needed for 3 bytes a byte and 8 beyond.
char* PutPlainLine(char* at, std::string_view line) {
  if (line.empty() || line.back() != kSeparator)
    return nullptr;
  const auto& table = LineTable();
  *at++ = kCsvSeparator;
  std::size_t from = 0;
  if (line.size() > 8 && line[8] == kSeparator && IsShortDate(line.substr(0, 8))) {
    at = std::copy_n(line.data(), 6, at);
    *at++ = '2';
    *at++ = '0';
    at = std::copy_n(line.data() + 6, 2, at);
    from = 8;
  }
  bool quoted = false;
  std::size_t separators = 0;
  const std::string_view rest = line.substr(from, line.size() - 1 - from);
  // A cell's final blanks are taken back at its end (a blank is one byte,
  // and the ";" before the cell stops it).
  for (const char c : rest) {
    if (c == kSeparator) {
      while (at[-1] == ' ')
        --at;
      ++separators;
    }
    const CsvWriter::ByteInCell& entry = table[static_cast<unsigned char>(c)];
    std::memcpy(at, entry.bytes.data(), 4);
    at += entry.size;
    quoted |= entry.needs_quotes;
  }
  while (at[-1] == ' ')
    --at;
  // Five separators inside, the sixth at the end.
  if (quoted || separators != 5)
    return nullptr;
  return at;
}

}  // namespace

const std::array<std::string, kColumns>& CsvColumnNames() {
  static const std::array<std::string, kColumns> names = {
      "№", "Дата", "Время", "Событие", "Область события", "Детализация события",
      "Источник события"};
  return names;
}

std::string DateWithFullYear(std::string_view date) {
  if (IsShortDate(date)) {
    // The two-digit year counts from 2000, as the period lists of the
    // filter tab do (2006 to 2099).
    return std::string(date.substr(0, 6)) + "20" + std::string(date.substr(6));
  }
  return std::string(date);
}

std::string LostEventsText(const JournalTable& table, int row) {
  std::string text;
  for (int c = kEventColumn; c <= kSourceColumn; ++c) {
    std::string_view cell = table.Cell(c, row);
    // The marker frames its period with "!!!".
    while (!cell.empty() && (cell.back() == '!' || cell.back() == ' '))
      cell.remove_suffix(1);
    while (!cell.empty() && (cell.front() == '!' || cell.front() == ' '))
      cell.remove_prefix(1);
    if (cell.empty())
      continue;
    if (!text.empty())
      text += ' ';
    text += cell;
  }
  return text;
}

void AppendCsvText(ByteOutput& out, const JournalTable& table, const ExportProgress& progress,
                   const CsvFirstColumn* first) {
  CsvWriter csv(out);
  if (first != nullptr)
    csv.Utf8Cell(first->header);
  for (const std::string& name : CsvColumnNames())
    csv.Utf8Cell(name);
  csv.EndRow();
  // The rows are laid out here, by the writer's rules, a whole row at a
  // time: the million-row export converts byte by byte from its tables.
  std::string row;

  const int n = table.RowCount() - 1;
  int shown = -1;
  int next_percent_row = 1;
  (void)LineTable();
  for (int r = 1; r <= n; ++r) {
    const std::string_view line = table.EventLine(r);
    // Number, six cells, separators, quotes and line end: room for all.
    // Grown, never shrunk: a row is written over what the last one left.
    const std::string_view lead = first != nullptr ? first->cell(r) : std::string_view();
    if (row.size() < 3 * (line.size() + lead.size()) + 96)
      row.resize(2 * (3 * (line.size() + lead.size()) + 96));
    char* at = row.data();
    if (first != nullptr) {
      at = CsvWriter::PutCell(at, lead);
      *at++ = kCsvSeparator;
    }
    char digits[16];
    int count = 0;
    for (int v = r; v != 0; v /= 10)
      digits[count++] = static_cast<char>('0' + v % 10);
    while (count > 0)
      *at++ = digits[--count];
    if (line.size() >= 2 && IsLostEventsMarker(line)) {
      const std::string text = LostEventsText(table, r);
      const std::ptrdiff_t written = at - row.data();
      if (row.size() < 3 * (line.size() + lead.size() + text.size()) + 96)
        row.resize(2 * (3 * (line.size() + lead.size() + text.size()) + 96));
      at = row.data() + written;
      at = std::copy_n(";;;", 3, at);
      at = CsvWriter::PutCell(at, text);
      at = std::copy_n(";;;", 3, at);
    } else if (char* const end = PutPlainLine(at, line); end != nullptr) {
      at = end;
    } else {
      // Cells that need quotes, or a cell set by the program that holds an
      // "R" itself: cell by cell.
      const bool split = std::count(line.begin(), line.end(), kSeparator) == 6;
      std::size_t start = 0;
      for (int c = kDateColumn; c <= kSourceColumn; ++c) {
        std::string_view cell;
        if (split) {
          const std::size_t end = line.find(kSeparator, start);
          cell = line.substr(start, end - start);
          start = end + 1;
        } else {
          cell = table.Cell(c, r);
        }
        *at++ = kCsvSeparator;
        if (c == kDateColumn && IsShortDate(cell)) {
          at = std::copy_n(cell.data(), 6, at);
          *at++ = '2';
          *at++ = '0';
          at = std::copy_n(cell.data() + 6, 2, at);
        } else {
          at = CsvWriter::PutCell(at, cell);
        }
      }
    }
    at = std::copy(kCsvRowEnd.begin(), kCsvRowEnd.end(), at);
    out.Append(std::string_view(row.data(), static_cast<std::size_t>(at - row.data())));
    if (progress && r >= next_percent_row) {
      const int percent = static_cast<int>(static_cast<long long>(r) * 100 / n);
      if (percent != shown) {
        shown = percent;
        progress(percent);
      }
      // The first row of the next percent.
      next_percent_row = static_cast<int>((static_cast<long long>(percent + 1) * n + 99) / 100);
    }
  }
}

void WriteCsvFile(const std::filesystem::path& path, const JournalTable& table,
                  const ExportProgress& progress, const CsvFirstColumn* first) {
  WriteFileSafely(path, [&](ByteOutput& out) { AppendCsvText(out, table, progress, first); });
}

std::string CsvExportDialogTitle() {
  return Ru("Экспорт в CSV");
}

std::string ExportedStatus(const std::filesystem::path& file) {
  return Ru("Экспортировано в ") + PathText(file);
}

}  // namespace journex
