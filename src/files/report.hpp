// The printable report: a fixed-width text beside every saved journal file,
// one row per event line with the fields at fixed column stops.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "files/line_io.hpp"
#include "journal/journal_table.hpp"

namespace journex {

struct ReportStyle {
  std::string title_prefix;  // followed by the report's path
  std::string title_suffix;  // after the path
  std::string note_line;
  std::string header_line;
  // Columns the row is padded to at the 1st to 5th separator.
  std::array<std::size_t, 5> stops{};
  // The text after the row number, by its number of digits.
  std::string_view (*number_suffix)(std::size_t digits) = nullptr;
};

const ReportStyle& SaveAllReportStyle();
const ReportStyle& SaveSelectedReportStyle();
const ReportStyle& ArchiveReportStyle();

// The journal file's path with its extension replaced by ".doc" or ".txt".
// When that would be the journal file itself (a journal named *.txt with
// .txt reports), the report is named "<name>-report.<ext>" instead, so the
// report never overwrites its journal.
std::filesystem::path ReportPathFor(const std::filesystem::path& journal, bool report_as_doc);

// One report row, without its line end: the number, its suffix, then the
// fields of the event line padded to the column stops.
void AppendReportRow(ByteOutput& out, long long number, std::string_view event_line,
                     const ReportStyle& style);

// The whole report, each line followed by CR LF, of the journal file that
// the table's rows make, or of a journal file's event lines (without its
// count line).
void AppendReportText(ByteOutput& out, const JournalTable& table, const ReportStyle& style,
                      std::string_view report_path_text);
void AppendReportText(ByteOutput& out, std::span<const std::string_view> event_lines,
                      const ReportStyle& style, std::string_view report_path_text);
// The same of `count` event lines, line k (1 to count) given by
// event_line_at(k).
void AppendReportText(ByteOutput& out, long long count,
                      const std::function<std::string_view(long long)>& event_line_at,
                      const ReportStyle& style, std::string_view report_path_text);
// Writes the report of the table's rows through the safe writer.
void WriteReportFile(const std::filesystem::path& path, const JournalTable& table,
                     const ReportStyle& style, std::string_view report_path_text);

}  // namespace journex
