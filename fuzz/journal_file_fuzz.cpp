// Opening a journal file over arbitrary bytes: the acceptance test and the
// filling of the journal table end with a table or an error report, and a
// table that was filled is saved and opened again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/report.hpp"
#include "fuzz_input.hpp"
#include "journal/error.hpp"
#include "journal/journal_table.hpp"

using namespace journex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Lines lines = SplitLines(bytes);
  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  try {
    if (!CheckJournalFile(lines))
      return 0;
    FillJournalFromLines(lines, table);
  } catch (const ErrorReport&) {
    return 0;
  }
  const long long count = ReadCountLine(lines[0]);
  if (count <= 0) {
    fuzz::Require(table.RowCount() == 2 && IsJournalEmpty(table), "count 0 or less: empty table");
    return 0;
  }
  fuzz::Require(table.RowCount() == count + 1, "one row per counted line");

  const Lines saved = BuildJournalLines(table);
  BuildReportLines(saved, SaveAllReportStyle(), "journal.doc");
  JournalTable reopened;
  FillJournalFromLines(saved, reopened);
  fuzz::Require(reopened.RowCount() == table.RowCount(), "reopened row count");
  for (int r = 1; r < table.RowCount(); ++r) {
    fuzz::Require(reopened.Cell(kNumberColumn, r) == table.Cell(kNumberColumn, r), "row number");
    for (int c = 1; c < kColumns; ++c)
      fuzz::Require(reopened.Cell(c, r) == table.Cell(c, r), "reopened cell");
  }
  return 0;
}
