// Opening a journal file over arbitrary bytes, as the Open command reads it
// (the acceptance test on the whole text, then the one-pass fill that keeps
// the text), checked against the reading line by line: both accept the same
// files, end with the same table and the same error or none. A table that
// was filled is saved and opened again unchanged, and its report builds
// the same whether gathered row by row or written in one go.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/report.hpp"
#include "fuzz_input.hpp"
#include "base/error.hpp"
#include "journal/journal_table.hpp"

using namespace journex;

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
  const auto text = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  const Lines lines = SplitLines(*text);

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
  const std::optional<std::string> lines_error =
      Filled([&] { FillJournalFromLines(lines, by_lines); });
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
  fuzz::Require(saved.Text() == JoinLines(BuildJournalLines(opened)),
                "the journal file written in one go is its lines");
  JournalTable reopened;
  FillJournalFromText(std::make_shared<const std::string>(saved.Text()), reopened);
  fuzz::Require(SameTable(reopened, opened), "reopened table");

  ByteOutput report;
  AppendReportText(report, opened, SaveAllReportStyle(), "journal.doc");
  fuzz::Require(report.Text() == JoinLines(BuildReportLines(BuildJournalLines(opened),
                                                            SaveAllReportStyle(), "journal.doc")),
                "the report written in one go is its lines");
  return 0;
}
