// Files as bytes, for tests that build a file from its lines or compare
// what the program wrote: the bytes come from the same writers the program
// saves with, gathered in a ByteOutput without a file, and a table is
// filled from a text the way Open fills it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/report.hpp"
#include "files/safe_writer.hpp"
#include "journal/journal_table.hpp"

namespace journex::test {

// The lines, each followed by CR LF, as every file of the program holds
// them.
inline std::string TextOfLines(const Lines& lines) {
  ByteOutput out;
  for (const std::string& line : lines)
    out.AppendLine(line);
  return std::move(out.Text());
}

// The same, kept for a reader that holds on to the text (the one-pass
// fill, the merge with a chosen file).
inline std::shared_ptr<const LargeText> SharedTextOfLines(const Lines& lines) {
  return std::make_shared<const LargeText>(TextOfLines(lines));
}

// The journal file that saving the table writes.
inline std::string JournalFileText(const JournalTable& table) {
  ByteOutput out;
  AppendJournalText(out, table);
  return std::move(out.Text());
}

// The report that is written beside a journal file of the table.
inline std::string ReportText(const JournalTable& table, const ReportStyle& style,
                              std::string_view report_path_text) {
  ByteOutput out;
  AppendReportText(out, table, style, report_path_text);
  return std::move(out.Text());
}

// Fills the table from a journal file of these lines, as Open does.
inline void FillFromLines(const Lines& lines, JournalTable& table) {
  FillJournalFromText(SharedTextOfLines(lines), table);
}

// A table opened from a journal file of these event lines, written here in
// UTF-8.
inline JournalTable TableOfUtf8Lines(const std::vector<std::string>& utf8_lines) {
  Lines lines = {std::to_string(utf8_lines.size())};
  for (const std::string& line : utf8_lines)
    lines.push_back(Ru(line));
  JournalTable table = MakeStartupJournalTable();
  FillFromLines(lines, table);
  return table;
}

// Lines held as views, as owned lines (for comparing with a list).
inline Lines LinesOf(const LineViews& views) {
  return Lines(views.begin(), views.end());
}

}  // namespace journex::test
