// Save all and Save selected on a failing disk: the previous journal file
// and report stay byte for byte, no temporary file is left, the error
// report names the file that could not be written, and nothing is reported
// as done. A killed write leaves the previous file as it was.
#include <gtest/gtest.h>

#include <string>

#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "base/error.hpp"
#include "files/safe_writer.hpp"
#include "base/text.hpp"
#include "support/disk_faults.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// A table of `events` rows: its report is larger than its journal file,
// and both are larger than a page of the disk.
JournalTable Events(int events, const std::string& tag) {
  JournalTable table;
  table.SetRowCount(events + 1);
  for (int r = 1; r <= events; ++r) {
    test::SetRow(table, r,
                 {Decimal(r), "01.03.07", "10:00:00", Ru("Взят") + tag, Ru("раздел №1 "),
                  Ru("по коду №1"), Ru("пульт")});
  }
  return table;
}

test::WriteScenario SaveScenario(const ReportStyle& style, bool as_doc, bool save_all) {
  const std::string report = as_doc ? "week.doc" : "week.txt";
  test::WriteScenario scenario;
  scenario.files = {"week.mes", report};
  scenario.prepare = [=](const fs::path& dir) {
    const JournalTable old = Events(1, " old");
    WriteJournalFile(dir / "week.mes", old);
    WriteReportFile(dir / report, old, style, "old");
  };
  scenario.run = [&style, as_doc, save_all](const fs::path& dir, int failing) {
    test::CommandOutcome outcome;
    bool journal_saved = false;  // what Save all sets once the journal file is written
    try {
      SaveTableWithReport(Events(60, " new"), dir / "week.mes", style, as_doc,
                          [&] { journal_saved = true; });
      outcome.success = true;
    } catch (const ErrorReport& e) {
      outcome.shown = e.Text();
    }
    if (save_all && journal_saved != (failing != 0))
      outcome.failures = "the journal counts as saved: " + std::to_string(journal_saved) + "\n";
    return outcome;
  };
  return scenario;
}

TEST(DiskFaults, SaveAll) {
  test::ExpectSafeUnderDiskFaults(SaveScenario(SaveAllReportStyle(), true, true));
}

TEST(DiskFaults, SaveSelected) {
  test::ExpectSafeUnderDiskFaults(SaveScenario(SaveSelectedReportStyle(), false, false));
}

// A name as long as a file name can be is saved like any other: the
// temporary file beside it must fit the same limit.
TEST(DiskFaults, LongestFileNameIsSaved) {
  test::TempDir dir;
  const fs::path file = dir / (std::string(251, 'j') + ".mes");
  WriteLines(file, {"old"});
  WriteLines(file, {"new"});
  EXPECT_EQ(ReadLines(file), Lines{"new"});
  EXPECT_EQ(test::FolderContents(dir.path()).size(), 1u);
}

}  // namespace
}  // namespace journex
