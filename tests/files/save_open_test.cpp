/*
 * Checks the save and open commands on real files in a temporary folder. Saving writes the journal
 * and a report beside it under a name that never equals the journal's. Opening tells a missing
 * file, which leaves the tables alone, from a rejected one, which empties both, and from a good
 * one, which fills the journal and empties the report. Files whose first row is missing or whose
 * count is no number end in an error report instead. What was opened must also be accepted again
 * after saving, from whichever row the saving starts.
 */
#include "files/save_open.hpp"

#include <gtest/gtest.h>

#include "files/journal_file.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// Row 0 is the heading, so three events need four rows. The blanks around some cells and the empty
// source are part of the data.
JournalTable ThreeEvents() {
  JournalTable table;
  table.SetRowCount(4);
  for (int r = 1; r <= 3; ++r) {
    test::SetRow(table, r,
                 {" " + Decimal(r), "0" + Decimal(r) + ".02.07", "12:00:00", Ru("Взят"),
                  Ru("раздел №1 "), Ru("по коду №1"), ""});
  }
  return table;
}

TEST(SaveCommand, WritesJournalAndReportBesideIt) {
  test::TempDir dir;
  bool journal_written = false;
  const fs::path report = SaveTableWithReport(ThreeEvents(), dir / "week.mes", SaveAllReportStyle(),
                                              false, [&] { journal_written = true; });
  EXPECT_TRUE(journal_written);
  EXPECT_EQ(report, dir / "week.txt");
  // The event count and three events.
  EXPECT_EQ(ReadLines(dir / "week.mes").size(), 4u);
  const Lines lines = ReadLines(report);
  // Five heading lines and three rows.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], SaveAllReportStyle().title_prefix + PathText(dir / "week.txt"));
  EXPECT_EQ(WrittenToStatus(report), Ru("Записано в ") + PathText(report));
}

TEST(SaveCommand, ReportNamedLikeTheJournalNeverReplacesIt) {
  test::TempDir dir;
  const fs::path report =
      SaveTableWithReport(ThreeEvents(), dir / "week.txt", SaveAllReportStyle(), false);
  EXPECT_EQ(report, dir / "week-report.txt");
  // The count in the first line shows that this is still the journal; a report would start with
  // its title.
  EXPECT_EQ(ReadLines(dir / "week.txt")[0], "3");
}

TEST(SaveCommand, RefusalTestsAndProposedNames) {
  JournalTable report;
  EXPECT_FALSE(ReportTableHasEvents(report));
  // A heading in row 1, where the first event would be, marks a search that found nothing, and it
  // does not count as an event.
  test::SetRow(report, 1, JournalHeader());
  EXPECT_TRUE(IsEmptySearchResult(report));
  EXPECT_FALSE(ReportTableHasEvents(report));
  EXPECT_TRUE(ReportTableHasEvents(ThreeEvents()));
  // The day comes first, without a leading zero, then the month from 1 to 12: 3 gives March.
  EXPECT_EQ(ProposedSaveAllName(5, 3), "report-KUZ_5-March");
  EXPECT_EQ(ProposedSaveSelectedName(31, 12), "filtered report-KUZ_31-December");
}

TEST(OpenCommand, MissingRejectedAndGoodFiles) {
  test::TempDir dir;
  JournalTable journal = ThreeEvents();
  JournalTable report = ThreeEvents();
  EXPECT_EQ(OpenJournalFile(dir / "none.mes", journal, report), OpenOutcome::kNotFound);
  EXPECT_EQ(journal.RowCount(), 4);  // untouched

  WriteLines(dir / "text.mes", {"hello", "hello world"});
  EXPECT_EQ(OpenJournalFile(dir / "text.mes", journal, report), OpenOutcome::kRejected);
  // Unlike a missing file, a rejected one costs the events that were in both tables.
  EXPECT_TRUE(IsJournalEmpty(journal));
  EXPECT_TRUE(IsJournalEmpty(report));

  WriteJournalFile(dir / "good.mes", ThreeEvents());
  // Filled again, so that the check below shows that opening empties it.
  report = ThreeEvents();
  EXPECT_EQ(OpenJournalFile(dir / "good.mes", journal, report), OpenOutcome::kOpened);
  EXPECT_EQ(journal.RowCount(), 4);
  // The saved table had " 3" here: the numbers are given anew on opening, not read from the file.
  EXPECT_EQ(journal.Cell(0, 3), "3");
  EXPECT_EQ(journal.Cell(kDateColumn, 3), "03.02.07");
  EXPECT_TRUE(IsJournalEmpty(report));
  // The status has the file name alone, while the one after saving has the full path.
  EXPECT_EQ(OpenedStatus(dir / "good.mes"), Ru("Чтение журнала из файла (good.mes) завершено."));
}

TEST(OpenCommand, FilesThatCannotBeTestedOrCountedAreErrorReports) {
  test::TempDir dir;
  JournalTable journal = ThreeEvents();
  JournalTable report;
  // A count with no event line after it, so there is no first row to test.
  WriteLines(dir / "short.mes", {"1"});
  EXPECT_THROW(OpenJournalFile(dir / "short.mes", journal, report), ErrorReport);
  // The journal is emptied even though the opening ends in an exception.
  EXPECT_TRUE(IsJournalEmpty(journal));
  // The event line is a good one, so it is the count that fails.
  WriteLines(dir / "count.mes", {"three", "14.12.07R09:30:15RRRRR"});
  EXPECT_THROW(OpenJournalFile(dir / "count.mes", journal, report), ErrorReport);
}

// Whatever row an opened file gives first, and whichever row is saved first
// (Save selected may start anywhere), the file written opens again.
TEST(OpenCommand, WhatItWritesFromAnyOpenedRowOpensAgain) {
  // Each file opens although one of its rows has an unusual start. Saved as the first row, such a
  // row is the one the next opening tests.
  const std::vector<Lines> odd_files = {
      {"1", "9R2abcdefg"},                               // short first row
      {"1", "ABRRRRRRR"},                                // 9th character R, date "AB"
      {"2", "14.12.07R09:30:15RRRRR", "12RxRyRzRwRvR"},  // later row's date "12"
      {"2", "14.12.07R09:30:15RRRRR", "2007-12-14RxRRRRR"},
  };
  test::TempDir dir;
  for (const Lines& odd : odd_files) {
    WriteLines(dir / "odd.mes", odd);
    JournalTable journal;
    JournalTable report;
    ASSERT_EQ(OpenJournalFile(dir / "odd.mes", journal, report), OpenOutcome::kOpened) << odd[1];
    // Each event row takes its turn as the first one saved.
    for (int first = 1; first < journal.RowCount(); ++first) {
      JournalTable saved;
      // With two events RowCount is 3; starting at row 2 gives 3 - 2 + 1 = 2 rows, the heading and
      // one event.
      saved.SetRowCount(journal.RowCount() - first + 1);
      for (int r = first; r < journal.RowCount(); ++r) {
        // Column 0 is left out, as the numbers start from 1 again in the new file.
        for (int c = 1; c < kColumns; ++c)
          saved.SetCell(c, r - first + 1, journal.Cell(c, r));
      }
      WriteJournalFile(dir / "saved.mes", saved);
      JournalTable reopened;
      ASSERT_EQ(OpenJournalFile(dir / "saved.mes", reopened, report), OpenOutcome::kOpened)
          << odd[first];
      // Being accepted is not enough: the row's text must come back unchanged.
      for (int c = 1; c < kColumns; ++c)
        EXPECT_EQ(reopened.Cell(c, 1), journal.Cell(c, first)) << odd[first];
    }
  }
}

}  // namespace
}  // namespace journex
