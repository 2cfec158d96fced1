/*
 * Turns Windows-1251 cells into UTF-8 CSV rows appended to a ByteOutput. Each cell is trimmed,
 * converted through a byte table built on first use, and quoted where needed. A flag shared by the
 * cell methods puts separators between cells, so EndRow must close a row before the next begins.
 */
#include "export/csv_writer.hpp"

#include <cstring>

#include "base/text.hpp"

namespace journex {

const std::array<CsvWriter::ByteInCell, 256>& CsvWriter::CellBytes() {
  static const std::array<ByteInCell, 256> table = [] {
    std::array<ByteInCell, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const std::string utf8 = c == '"' ? std::string("\"\"") : ToUtf8(std::string(1, c));
      ByteInCell& entry = t[static_cast<std::size_t>(b)];
      entry.size = static_cast<std::uint8_t>(utf8.size());
      for (std::size_t i = 0; i < utf8.size() && i < entry.bytes.size(); ++i)
        entry.bytes[i] = utf8[i];
      entry.needs_quotes = c == kCsvSeparator || c == '"' || c == '\r' || c == '\n';
    }
    return t;
  }();
  return table;
}

std::string_view CsvWriter::Trimmed(std::string_view cell) {
  while (!cell.empty() && cell.back() == ' ')
    cell.remove_suffix(1);
  return cell;
}

// The caller provides room for 3 bytes per input byte and 2 enclosing quotes. For example, a"b
// with a final blank becomes "a""b", 6 bytes.
char* CsvWriter::PutCell(char* at, std::string_view cp1251) {
  const auto& table = CellBytes();
  cp1251 = Trimmed(cp1251);
  bool quoted = false;
  // The opening quote precedes the content, so the whole cell is scanned first.
  for (const char c : cp1251)
    quoted |= table[static_cast<unsigned char>(c)].needs_quotes;
  if (quoted)
    *at++ = '"';
  for (const char c : cp1251) {
    const ByteInCell& entry = table[static_cast<unsigned char>(c)];
    std::memcpy(at, entry.bytes.data(), entry.size);
    at += entry.size;
  }
  if (quoted)
    *at++ = '"';
  return at;
}

CsvWriter::CsvWriter(ByteOutput& out) : out_(out) {
  out_.Append(kCsvByteOrderMark);
}

void CsvWriter::Separate() {
  if (row_started_)
    out_.Append(std::string_view(&kCsvSeparator, 1));
  // Set even for an empty cell, which still needs a separator after it.
  row_started_ = true;
}

CsvWriter& CsvWriter::Cell(std::string_view cp1251) {
  Separate();
  cell_.resize(3 * cp1251.size() + 2);
  char* const end = PutCell(cell_.data(), cp1251);
  out_.Append(std::string_view(cell_.data(), static_cast<std::size_t>(end - cell_.data())));
  return *this;
}

CsvWriter& CsvWriter::Utf8Cell(std::string_view utf8) {
  // Passing through Windows-1251 gives headers the same trimming and quoting.
  return Cell(ToCp1251(utf8));
}

CsvWriter& CsvWriter::Number(long long value) {
  Separate();
  out_.Append(Decimal(value));
  return *this;
}

void CsvWriter::EndRow() {
  out_.Append(kCsvRowEnd);
  row_started_ = false;
}

}  // namespace journex
