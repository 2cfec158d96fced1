#include "export/csv_export.hpp"

#include <array>
#include <cstdint>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "journal/timestamp.hpp"

namespace journex {
namespace {

// UTF-8 of every Windows-1251 byte, worked out once: the million-row
// export converts cell by cell without making strings.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
};
const std::array<Utf8Bytes, 256>& Utf8Table() {
  static const std::array<Utf8Bytes, 256> table = [] {
    std::array<Utf8Bytes, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const std::string utf8 = ToUtf8(std::string(1, static_cast<char>(b)));
      Utf8Bytes& entry = t[static_cast<std::size_t>(b)];
      entry.size = static_cast<std::uint8_t>(utf8.size());
      for (std::size_t i = 0; i < utf8.size() && i < entry.bytes.size(); ++i)
        entry.bytes[i] = utf8[i];
    }
    return t;
  }();
  return table;
}

bool NeedsQuotes(std::string_view cell) {
  return cell.find_first_of(";\"\r\n") != std::string_view::npos;
}

// One cell, Windows-1251, as UTF-8, quoted when it must be.
void AppendCell(std::string& row, std::string_view cp1251) {
  const auto& table = Utf8Table();
  const bool quoted = NeedsQuotes(cp1251);
  if (quoted)
    row += '"';
  std::size_t plain = 0;  // start of the ASCII run not yet copied
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp1251[i]);
    if (byte < 0x80 && byte != '"')
      continue;
    row.append(cp1251.substr(plain, i - plain));
    if (byte == '"') {
      row += "\"\"";
    } else {
      const Utf8Bytes& utf8 = table[byte];
      row.append(utf8.bytes.data(), utf8.size);
    }
    plain = i + 1;
  }
  row.append(cp1251.substr(plain));
  if (quoted)
    row += '"';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

const std::array<std::string, kColumns>& CsvColumnNames() {
  static const std::array<std::string, kColumns> names = {
      "№", "Дата", "Время", "Событие", "Область события", "Детализация события",
      "Источник события"};
  return names;
}

std::string DateWithFullYear(std::string_view date) {
  if (date.size() == 8 && IsDigit(date[0]) && IsDigit(date[1]) && date[2] == '.' &&
      IsDigit(date[3]) && IsDigit(date[4]) && date[5] == '.' && IsDigit(date[6]) &&
      IsDigit(date[7])) {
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

void AppendCsvText(ByteOutput& out, const JournalTable& table, const ExportProgress& progress) {
  out.Append("\xEF\xBB\xBF");
  std::string row;
  for (std::size_t c = 0; c < CsvColumnNames().size(); ++c) {
    if (c != 0)
      row += ';';
    row += CsvColumnNames()[c];
  }
  row += "\r\n";
  out.Append(row);

  const int n = table.RowCount() - 1;
  int shown = -1;
  for (int r = 1; r <= n; ++r) {
    row.clear();
    row += Decimal(r);
    const std::string_view line = table.EventLine(r);
    if (line.size() >= 2 && IsLostEventsMarker(line)) {
      row += ";;;";
      AppendCell(row, LostEventsText(table, r));
      row += ";;;";
    } else {
      row += ';';
      const std::string_view date = table.Cell(kDateColumn, r);
      if (date.size() == 8)
        AppendCell(row, DateWithFullYear(date));
      else
        AppendCell(row, date);
      for (int c = kTimeColumn; c <= kSourceColumn; ++c) {
        row += ';';
        AppendCell(row, table.Cell(c, r));
      }
    }
    row += "\r\n";
    out.Append(row);
    if (progress) {
      const int percent = static_cast<int>(static_cast<long long>(r) * 100 / n);
      if (percent != shown) {
        shown = percent;
        progress(percent);
      }
    }
  }
}

void WriteCsvFile(const std::filesystem::path& path, const JournalTable& table,
                  const ExportProgress& progress) {
  WriteFileSafely(path, [&](ByteOutput& out) { AppendCsvText(out, table, progress); });
}

std::string CsvExportDialogTitle() {
  return Ru("Экспорт в CSV");
}

std::string ExportedStatus(const std::filesystem::path& file) {
  return Ru("Экспортировано в ") + PathText(file);
}

}  // namespace journex
