// The one form of every CSV file the program writes, for spreadsheets
// (Excel and LibreOffice in a Russian locale open it as it is): UTF-8 with
// a byte-order mark, ";" between cells (the Russian list separator), CR LF
// after every row, a cell quoted as RFC 4180 asks when it holds ";", a quote
// or a line end, and no blanks at a cell's end (the vocabulary's
// «Неисправность » and «раздел №4 » are one value with «Неисправность» and
// «раздел №4» in a spreadsheet's filter). Journal files and reports keep
// their cells as they are; only the CSV drops the blanks.
//
// A table goes out row by row:
//
//   CsvWriter csv(out);              // the byte-order mark
//   csv.Cell(Ru("раздел №4 ")).Number(12).EndRow();  // "раздел №4;12\r\n"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/safe_writer.hpp"

namespace journex {

inline constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char kCsvSeparator = ';';
inline constexpr std::string_view kCsvRowEnd = "\r\n";

class CsvWriter {
 public:
  // Starts the file: the byte-order mark.
  explicit CsvWriter(ByteOutput& out);
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // The next cell of the row, from Windows-1251 or UTF-8 text.
  CsvWriter& Cell(std::string_view cp1251);
  CsvWriter& Utf8Cell(std::string_view utf8);
  CsvWriter& Number(long long value);
  // Ends the row.
  void EndRow();

  // For writers of many rows that lay a row out themselves: one cell,
  // Windows-1251, as it goes into the file (UTF-8, quoted when it must be,
  // without its final blanks), written at `at`; returns its end. Room is
  // needed for 3 bytes a character and 2 quotes.
  static char* PutCell(char* at, std::string_view cp1251);
  // What a byte becomes in a cell: its UTF-8 (a quote doubled), and whether
  // the cell must then be quoted.
  struct ByteInCell {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    bool needs_quotes = false;
  };
  static const std::array<ByteInCell, 256>& CellBytes();
  // A cell's text less its final blanks.
  static std::string_view Trimmed(std::string_view cell);

 private:
  void Separate();

  ByteOutput& out_;
  bool row_started_ = false;
  std::string cell_;
};

}  // namespace journex
