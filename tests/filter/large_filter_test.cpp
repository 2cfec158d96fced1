// Filtering a journal file of tens of thousands of generated events, narrow
// and wide, from file to file.
#include <gtest/gtest.h>

#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "filter/filter_engine.hpp"
#include "support/large_files.hpp"

namespace journex {
namespace {

// Builds the expected file straight from the archive's lines with a one-line test per case, then
// compares it with what the filter wrote, so the two selections are reached independently.
TEST(LargeFilter, NarrowAndWideSelectionsAreTheRowsThePlainTestsAdmit) {
  test::LargeArchive archive(40000);
  JournalTable journal = MakeStartupJournalTable();
  JournalTable report = MakeStartupJournalTable();
  ASSERT_EQ(OpenJournalFile(archive.path, journal, report), OpenOutcome::kOpened);

  struct Case {
    const char* name;
    FilterCriteria criteria;
    // A plain function pointer is enough because the lambdas capture nothing.
    bool (*admits)(const std::array<std::string, 6>& cells);
  };
  FilterCriteria alarms;
  alarms.by_event = alarms.event[kAlarm] = true;
  FilterCriteria everything;  // 01.01.2006 to 31.12.2099
  everything.by_date = true;
  everything.period_from = {kFirstListYear, 1, 1};
  everything.period_to = {kLastListYear, 12, 31};
  const Case cases[] = {
      {"alarms", alarms, [](const auto& cells) { return cells[4] == Ru("Тревога:"); }},
      {"a period holding every row", everything, [](const auto& cells) { return cells[0] != " "; }},
  };
  // Copied, since cases is const and FilterJournal gets criteria it may change.
  for (Case c : cases) {
    Lines expected{""};
    for (std::size_t i = 1; i < archive.lines.size(); ++i) {
      if (c.admits(test::CellsOf(archive.lines[i])))
        expected.push_back(archive.lines[i]);
    }
    expected[0] = std::to_string(expected.size() - 1);
    // Guards against a selection so small that the comparison would prove little.
    ASSERT_GT(expected.size(), 500u) << c.name;

    FilterJournal(journal, c.criteria, report);
    const std::filesystem::path out = archive.dir / "selection.mes";
    WriteJournalFile(out, report);
    EXPECT_EQ(ReadLines(out), expected) << c.name;
    // RowCount includes the header, so the last row's number is RowCount() - 1.
    EXPECT_EQ(report.Cell(kNumberColumn, report.RowCount() - 1),
              "   " + std::to_string(report.RowCount() - 1));
  }
}

}  // namespace
}  // namespace journex
