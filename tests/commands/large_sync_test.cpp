// Synchronising a journal read from the panel into an archive of tens of
// thousands of generated events: the archive grows by the new events and
// its report lists every line.
#include <gtest/gtest.h>

#include "sync_run.hpp"
#include "files/save_open.hpp"
#include "support/large_files.hpp"

namespace journex {
namespace {

TEST(LargeSync, JournalJoinsTheEndOfALargeArchive) {
  test::LargeArchive archive(40000);
  const std::filesystem::path archive_path = archive.dir / "Archive_Journex-KUZ.mes";
  std::filesystem::rename(archive.path, archive_path);
  const std::filesystem::path journal_path = archive.dir / "journal.mes";
  journalgen::WriteContinuingJournal(archive.shape, 968, 400, journal_path);
  const Lines journal_lines = ReadLines(journal_path);

  JournalTable journal = MakeStartupJournalTable();
  JournalTable report = MakeStartupJournalTable();
  ASSERT_EQ(OpenJournalFile(journal_path, journal, report), OpenOutcome::kOpened);
  test::SyncRun sync(std::move(journal), 366, false);
  sync.user.answers = {true, true};  // the first question and the archive change
  sync.user.file = archive_path;
  ASSERT_EQ(sync.Run(), Outcome::kDone);

  // The archive's lines up to the journal's first event, then the journal.
  Lines expected(archive.lines.begin(), archive.lines.end() - 400);
  expected.insert(expected.end(), journal_lines.begin() + 1, journal_lines.end());
  expected[0] = std::to_string(expected.size() - 1);
  const Lines written = ReadLines(archive_path);
  EXPECT_EQ(written, expected);

  const Lines report_lines = ReadLines(archive.dir / "Archive_Journex-KUZ.txt");
  ASSERT_EQ(report_lines.size(), written.size() + 4);
  for (std::size_t k = 1; k < written.size(); ++k) {
    const std::string suffix = ")" + std::string(7 - std::to_string(k).size(), ' ');
    ASSERT_EQ(report_lines[k + 4], test::PlainReportRow(static_cast<long long>(k), suffix,
                                                        written[k], {18, 28, 52, 77, 102}))
        << k;
  }
}

}  // namespace
}  // namespace journex
