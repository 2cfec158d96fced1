// Opening a journal file over arbitrary bytes, as the Open command reads it
// (the acceptance test on the whole text, then the one-pass fill that keeps
// the text), checked against a plain reading of its lines one at a time
// (the acceptance test that synchronisation applies to a chosen file's
// lines, and each event line cut by SplitJournalLine): both accept the same
// files, end with the same table and the same error or none. A table that
// was filled is saved and opened again unchanged, whichever of its rows is
// written first, and its report is the same whether written from the table
// or from the saved file's event lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/report.hpp"
#include "support/line_lists.hpp"
#include "fuzz_input.hpp"
#include "base/error.hpp"
#include "journal/journal_table.hpp"

using namespace journex;
using test::SplitLineViews;
using test::CheckJournalFile;
using test::SplitJournalLine;


namespace {

// The table's every cell, numbers included, and the same row count.
bool SameTable(const JournalTable& a, const JournalTable& b) {
  if (a.RowCount() != b.RowCount())
    return false;
  for (int r = 0; r < a.RowCount(); ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (a.Cell(c, r) != b.Cell(c, r))
        return false;
    }
  }
  return true;
}

// The journal file's rules applied to its lines one at a time: the count
// line, then one row per event line up to the count, each line's fields
// keeping what the line before gave to those it does not reach.
void FillLineByLine(const LineViews& lines, JournalTable& table) {
  const long long n = ReadCountLine(lines.at(0));
  if (n <= 0) {
    ClearJournalTable(table);
    return;
  }
  const long long present = static_cast<long long>(lines.size()) - 1;
  const long long rows = n < present ? n : present;
  if (rows > 0) {
    table.SetRowCount(1);
    table.SetRowCount(static_cast<int>(rows) + 1);
  } else {
    table.SetRowCount(2);
  }
  JournalFields fields;
  for (long long r = 1; r <= rows; ++r) {
    SplitJournalLine(lines[static_cast<std::size_t>(r)], fields);
    for (int c = 1; c < kColumns; ++c)
      table.SetCell(c, static_cast<int>(r), fields[static_cast<std::size_t>(c - 1)]);
  }
  if (rows > 0)
    table.NumberRows(0);
  if (rows < n)
    throw MissingEventLinesError(n, present);
}

// Runs a fill; the error report's text, or nothing.
template <typename Fill>
std::optional<std::string> Filled(Fill fill) {
  try {
    fill();
  } catch (const ErrorReport& e) {
    return e.Text();
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = std::make_shared<const LargeText>(reinterpret_cast<const char*>(data), size);
  const LineViews lines = SplitLineViews(*text);
  const TextLines listed(*text);
  fuzz::Require(listed.size() == lines.size(), "as many lines listed by their starts");
  for (std::size_t i = 0; i < lines.size(); ++i)
    fuzz::Require(listed[i] == lines[i], "the same line listed by its start");

  bool accepted = false;
  const std::optional<std::string> check_error =
      Filled([&] { accepted = CheckJournalText(*text); });
  bool accepted_by_lines = false;
  const std::optional<std::string> lines_check_error =
      Filled([&] { accepted_by_lines = CheckJournalFile(lines); });
  fuzz::Require(check_error == lines_check_error && accepted == accepted_by_lines,
                "the same files are accepted");
  if (check_error || !accepted)
    return 0;

  JournalTable opened = MakeStartupJournalTable();
  ClearJournalTable(opened);
  const std::optional<std::string> open_error = Filled([&] { FillJournalFromText(text, opened); });
  JournalTable by_lines = MakeStartupJournalTable();
  ClearJournalTable(by_lines);
  const std::optional<std::string> lines_error = Filled([&] { FillLineByLine(lines, by_lines); });
  fuzz::Require(open_error == lines_error, "the same error report or none");
  fuzz::Require(SameTable(opened, by_lines), "the same table from the text and from its lines");
  if (open_error)
    return 0;

  const long long count = ReadCountLine(lines[0]);
  if (count <= 0) {
    fuzz::Require(opened.RowCount() == 2 && IsJournalEmpty(opened), "count 0 or less: empty table");
    return 0;
  }
  fuzz::Require(opened.RowCount() == count + 1, "one row per counted line");

  // Saved and opened again.
  ByteOutput saved;
  AppendJournalText(saved, opened);
  std::string expected = std::to_string(count) + "\r\n";
  LineViews event_lines;
  for (int r = 1; r < opened.RowCount(); ++r) {
    event_lines.push_back(opened.EventLine(r));
    expected.append(event_lines.back()).append("\r\n");
  }
  fuzz::Require(saved.Text() == expected,
                "the journal file is the count line and each row's event line");
  JournalTable reopened;
  FillJournalFromText(std::make_shared<const LargeText>(saved.Text()), reopened);
  fuzz::Require(SameTable(reopened, opened), "reopened table");
  // Save selected may start at any row: each row's line, written first,
  // passes the acceptance test.
  for (const std::string_view line : event_lines) {
    bool accepted_again = false;
    fuzz::Require(!Filled([&] { accepted_again = CheckJournalLine(line); }) && accepted_again,
                  "every row saved first is accepted again");
  }

  ByteOutput report;
  AppendReportText(report, opened, SaveAllReportStyle(), "journal.doc");
  ByteOutput report_of_lines;
  AppendReportText(report_of_lines, event_lines, SaveAllReportStyle(), "journal.doc");
  fuzz::Require(report.Text() == report_of_lines.Text(),
                "the report of the table is the report of its event lines");
  return 0;
}
