// The archive and its report on a failing disk, a synchronisation killed
// while the archive is being replaced, and chosen files beyond the input
// limits: the archive never loses a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "archive/archive_output.hpp"
#include "sync_run.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "files/safe_writer.hpp"
#include "base/platform.hpp"
#include "files/input_limits.hpp"
#include "support/disk_faults.hpp"
#include "support/input_limit_files.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::FileLines;
using test::OnDay;

const std::string kArchive = kArchiveFileName;
const std::string kReport = "Archive_Journex-KUZ.doc";

std::vector<std::string> OldEvents() {
  return {OnDay(1, 1), OnDay(2, 1)};
}

// The journal read after the archive: it begins with the archive's last
// event, so synchronisation appends the rest (the archive's usual growth),
// enough to make the new archive and report larger than a page.
JournalTable NewJournal() {
  std::vector<std::string> events{OnDay(2, 1)};
  for (int day = 3; day <= 28; ++day) {
    events.push_back(OnDay(day, 1, " first event of the day"));
    events.push_back(OnDay(day, 2, " second event of the day"));
  }
  return test::JournalOf(events);
}

// The archive, its report, and a copy of the archive to choose: the
// archive is written beside the chosen file, which can be the archive
// itself or another journal file in its folder.
void PrepareArchive(const fs::path& dir) {
  const Lines archive = FileLines(OldEvents());
  WriteArchiveFiles(
      archive.size() - 1, [&](std::size_t i) -> std::string_view { return archive[1 + i]; }, dir,
      true);
  WriteLines(dir / "copy.mes", archive);
}

// Synchronisation with the copy of the archive as the chosen file, every
// question answered Yes; success is the completion status being shown.
test::CommandOutcome Synchronise(const fs::path& dir) {
  test::SyncRun sync(NewJournal());
  sync.user.answers = {true, true};  // the first question and the archive change
  sync.user.file = dir / "copy.mes";
  test::CommandOutcome outcome;
  outcome.success = sync.Run() == Outcome::kDone;
  const std::vector<std::string> errors = sync.user.Logged("error");
  if (!errors.empty())
    outcome.shown = ToCp1251(errors.back());
  return outcome;
}

TEST(ArchiveFaults, ArchiveAndReportOnAFailingDisk) {
  test::WriteScenario scenario;
  scenario.files = {kArchive, kReport};
  scenario.prepare = PrepareArchive;
  scenario.run = [](const fs::path& dir, int) { return Synchronise(dir); };
  test::ExpectSafeUnderDiskFaults(scenario);
}

// The process is killed after the new archive (or its report) has been
// written to its temporary file and flushed, just before it replaces the
// file: the replaced file is whole, old or new, never partly written.
TEST(ArchiveFaults, KilledBeforeReplacingLeavesThePreviousFile) {
  test::TempDir clean;
  PrepareArchive(clean.path());
  ASSERT_TRUE(Synchronise(clean.path()).success);
  const std::string new_archive = ReadFileBytes(clean / kArchive);

  for (int killed_at : {1, 2}) {  // the archive, then its report
    SCOPED_TRACE(killed_at == 1 ? "killed before replacing the archive"
                                : "killed before replacing the report");
    test::TempDir dir;
    PrepareArchive(dir.path());
    const auto before = test::FolderContents(dir.path());
    static int writes_left;
    writes_left = killed_at;
    const test::ChildEnd end = test::RunInChild([&] {
      testing::before_replacing_file = [](const fs::path&) {
        if (--writes_left == 0)
          std::raise(SIGKILL);
      };
      Synchronise(dir.path());
      return std::string("not killed");
    });
    ASSERT_EQ(end.signal, SIGKILL) << end.report;

    const auto after = test::FolderContents(dir.path());
    EXPECT_EQ(after.at(kArchive), killed_at == 1 ? before.at(kArchive) : new_archive);
    EXPECT_EQ(after.at(kReport), before.at(kReport));
    // The temporary file of the interrupted write is all that was added,
    // and before the archive goes in place that of the report written
    // beside it may be there too.
    std::vector<std::string> added;
    for (const auto& [name, bytes] : after) {
      if (before.count(name) == 0)
        added.push_back(name);
    }
    const auto temporary_of = [](const std::string& name, const std::string& file) {
      return name.rfind("." + file + ".tmp-", 0) == 0;
    };
    const std::string interrupted = killed_at == 1 ? kArchive : kReport;
    EXPECT_EQ(
        std::count_if(added.begin(), added.end(),
                      [&](const std::string& name) { return temporary_of(name, interrupted); }),
        1);
    for (const std::string& name : added) {
      EXPECT_TRUE(temporary_of(name, interrupted) ||
                  (killed_at == 1 && temporary_of(name, kReport)))
          << name;
    }

    // The same synchronisation again completes what the kill stopped.
    const test::CommandOutcome again = Synchronise(dir.path());
    EXPECT_TRUE(again.success) << ToUtf8(again.shown);
    EXPECT_EQ(ReadFileBytes(dir / kArchive), new_archive);
    EXPECT_EQ(ReadFileBytes(dir / kReport), ReadFileBytes(clean / kReport));
  }
}

TEST(SynchroniseCommand, AChosenFileBeyondTheLimitsIsAnErrorReportNamingIt) {
  test::TempDir dir;
  const fs::path big = dir / "Archive_Journex-KUZ.mes";
  test::MakeSparseFile(big, kMaxJournalFileBytes + 1);
  const fs::path many = dir / "many.mes";
  WriteFileSafely(many, [](ByteOutput& out) {
    out.AppendLine(Decimal(kMaxFileLines));
    out.AppendLine("01.03.07R10:00:00RARBRCRDR");
    for (std::size_t i = 0; i < kMaxFileLines; ++i)
      out.AppendLineEnd();
  });
  for (const fs::path& file : {big, many}) {
    test::SyncRun sync(test::JournalOf({"01.03.07R10:00:00RARBRCRDR"}));
    sync.user.answers = {true};
    sync.user.file = file;
    EXPECT_EQ(sync.Run(), Outcome::kFailed);
    const std::vector<std::string> errors = sync.user.Logged("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(ToUtf8(PathText(file))), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace journex
