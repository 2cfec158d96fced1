// Opening, saving and reporting a journal file of tens of thousands of
// generated events: every cell, byte and report row as the plain rules give
// them.
#include <gtest/gtest.h>

#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "support/large_files.hpp"

namespace journex {
namespace {

constexpr long long kEvents = 40000;

TEST(LargeFile, OpensEveryCellAndSavesTheSameBytes) {
  test::LargeArchive archive(kEvents);
  JournalTable journal = MakeStartupJournalTable();
  JournalTable report = MakeStartupJournalTable();
  ASSERT_EQ(OpenJournalFile(archive.path, journal, report), OpenOutcome::kOpened);
  // The first line of the archive is not an event, so it is left out of the count. RowCount
  // includes the heading row 0, hence rows + 1.
  const int rows = static_cast<int>(archive.lines.size()) - 1;
  ASSERT_EQ(journal.RowCount(), rows + 1);
  EXPECT_EQ(rows, kEvents + 7);
  for (int r = 1; r <= rows; ++r) {
    const auto cells = test::CellsOf(archive.lines[static_cast<std::size_t>(r)]);
    // The number cell is not among the file's cells, so column c is compared with cells[c - 1].
    ASSERT_EQ(journal.Cell(kNumberColumn, r), std::to_string(r));
    for (int c = 1; c < kColumns; ++c)
      ASSERT_EQ(journal.Cell(c, r), cells[static_cast<std::size_t>(c - 1)]) << r << " " << c;
  }

  const std::filesystem::path saved = archive.dir / "saved.mes";
  const std::filesystem::path report_path =
      SaveTableWithReport(journal, saved, SaveAllReportStyle(), false);
  EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(archive.path));

  const Lines report_lines = ReadLines(report_path);
  // Five heading lines stand before the rows, and the archive's own first line has no row: rows +
  // 5 equals lines + 4.
  ASSERT_EQ(report_lines.size(), archive.lines.size() + 4);
  EXPECT_EQ(report_lines[0], SaveAllReportStyle().title_prefix + PathText(report_path));
  EXPECT_EQ(report_lines[3], SaveAllReportStyle().header_line);
  for (int k = 1; k <= rows; ++k) {
    // Number and suffix fill five characters up to 999, as in "7.   " and "42.  "; from 1000 on
    // they take six or more.
    const std::string suffix = k < 10 ? ".   " : k < 100 ? ".  " : ". ";
    // Row 1 is at index 5, after the heading.
    ASSERT_EQ(report_lines[static_cast<std::size_t>(k + 4)],
              test::PlainReportRow(k, suffix, archive.lines[static_cast<std::size_t>(k)],
                                   {15, 25, 49, 74, 99}))
        << k;
  }
}

}  // namespace
}  // namespace journex
