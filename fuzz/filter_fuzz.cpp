// Filtering with arbitrary criteria over an arbitrary journal table: the
// search ends, and the report holds exactly the admitted rows, in journal
// order, each once, or the empty-result marker.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "filter/filter_criteria.hpp"
#include "filter/filter_engine.hpp"
#include "fuzz_input.hpp"
#include "journal/journal_table.hpp"
#include "base/text.hpp"
#include "support/file_text.hpp"

using namespace journex;

namespace {

FilterCriteria CriteriaFrom(fuzz::FuzzInput& input) {
  FilterCriteria c;
  c.by_system = input.Bool();
  c.pult = input.Bool();
  c.rpu = input.Bool();
  for (bool& b : c.rpu_number)
    b = input.Bool();
  c.rpd = input.Bool();
  c.rpd_first = input.Int32();
  c.rpd_last = input.Int32();
  c.gsm = input.Bool();
  c.by_zone = input.Bool();
  for (bool& b : c.zone)
    b = input.Bool();
  c.by_date = input.Bool();
  c.period_from.day = input.Int32();
  c.period_from.month = input.Int32();
  c.period_from.year = input.Int32();
  c.period_to.day = input.Int32();
  c.period_to.month = input.Int32();
  c.period_to.year = input.Int32();
  c.by_event = input.Bool();
  for (bool& b : c.event)
    b = input.Bool();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  FilterCriteria criteria = CriteriaFrom(input);
  // The rest of the input: the journal's event lines, one row each.
  Lines lines = SplitLines(input.Rest());
  lines.insert(lines.begin(), Decimal(static_cast<long long>(lines.size())));
  JournalTable journal = MakeStartupJournalTable();
  ClearJournalTable(journal);
  FillJournalFromText(test::SharedTextOfLines(lines), journal);

  JournalTable report = MakeStartupJournalTable();
  FilterJournal(journal, criteria, report);

  // The ends the panel shows afterwards never lie before the starts.
  if (criteria.by_system && criteria.rpd)
    fuzz::Require(criteria.rpd_last >= criteria.rpd_first, "RPD range normalised");
  if (criteria.by_date)
    fuzz::Require(criteria.period_from <= criteria.period_to, "period normalised");

  // Against the single-row test with the normalised criteria.
  int next = 1;
  for (int r = 1; r < journal.RowCount(); ++r) {
    if (!RowAdmitted(journal, r, criteria))
      continue;
    fuzz::Require(next < report.RowCount(), "an admitted row is missing");
    for (int c = 1; c < kColumns; ++c)
      fuzz::Require(report.Cell(c, next) == journal.Cell(c, r), "report row is the journal row");
    ++next;
  }
  if (next == 1) {
    fuzz::Require(report.RowCount() == 2, "empty result has two rows");
    for (int c = 1; c < kColumns; ++c)
      fuzz::Require(report.Cell(c, 1) == journal.Cell(c, 0), "empty-result marker");
  } else {
    fuzz::Require(report.RowCount() == next, "no row beyond the admitted ones");
  }
  for (int i = 1; i < report.RowCount(); ++i)
    fuzz::Require(report.Cell(kNumberColumn, i) == "   " + Decimal(i), "report numbers");
  SearchResultStatus(report);
  return 0;
}
