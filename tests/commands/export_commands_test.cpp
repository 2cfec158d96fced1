// The export commands through a scripted user: which table goes out, what
// the save dialog proposes, what the status says, and that a cancelled
// dialog writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "commands/journal_commands.hpp"
#include "export/csv_export.hpp"
#include "files/line_io.hpp"
#include "files/journal_file.hpp"
#include "files/save_open.hpp"
#include "archive_generator.hpp"
#include "support/file_text.hpp"
#include "support/scripted_dialogs.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

struct Fixture {
  Fixture() {
    Lines lines = {"3"};
    for (const char* line : {"01.03.07R09:00:00RВзятRраздел №1Rпо коду №5RR",
                             "01.03.07R10:00:00RПожарRраздел №2RПожар:RРПД №1R",
                             "02.03.07R11:00:00RСнятRраздел №1Rпо коду №5RR"})
      lines.push_back(Ru(line));
    test::FillFromLines(lines, session.journal);
  }
  Session session{CalendarDate{2026, 12, 17}};
  test::ScriptedDialogs user;
  Commands commands{session, user, nullptr, [] { return CalendarDate{2027, 3, 5}; }};
};

// The data lines of a CSV file (its header and BOM left out).
std::vector<std::string> CsvRows(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::string> rows;
  std::size_t start = bytes.find("\r\n") + 2;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    rows.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return rows;
}

TEST(ExportCsv, TheChosenTableWithTheNameSaveProposes) {
  struct Case {
    TableChoice table;
    const char* proposed;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {TableChoice::kJournal,
       "report-KUZ_5-March",
       {"1;01.03.2007;09:00:00;Взят;раздел №1;по коду №5;",
        "2;01.03.2007;10:00:00;Пожар;раздел №2;Пожар:;РПД №1",
        "3;02.03.2007;11:00:00;Снят;раздел №1;по коду №5;"}},
      // The search keeps the fire only; the rows are numbered afresh.
      {TableChoice::kReport,
       "filtered report-KUZ_5-March",
       {"1;01.03.2007;10:00:00;Пожар;раздел №2;Пожар:;РПД №1"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    test::TempDir dir;
    FilterCriteria fires;
    fires.by_event = true;
    fires.event[kFire] = true;
    ASSERT_EQ(f.commands.Search(fires), Outcome::kDone);
    f.user.files.push_back(dir / "out.csv");
    EXPECT_EQ(f.commands.ExportCsv(c.table), Outcome::kDone);
    ASSERT_EQ(f.user.file_dialogs.size(), 1u);
    const FileDialogRequest& asked = f.user.file_dialogs[0];
    EXPECT_EQ(asked.purpose, FileDialogRequest::kExportFile);
    EXPECT_EQ(asked.mode, FileDialogRequest::kSave);
    EXPECT_EQ(ToUtf8(asked.title), "Экспорт в CSV");
    EXPECT_EQ(asked.proposed_name, c.proposed);
    EXPECT_EQ(asked.default_suffix, "csv");
    EXPECT_TRUE(asked.confirm_overwrite);
    EXPECT_EQ(CsvRows(dir / "out.csv"), c.rows);
    // The status names the file, and the progress ends back at 0.
    EXPECT_EQ(f.user.Logged("status").back(),
              "Экспортировано в " + ToUtf8(PathText(dir / "out.csv")));
    EXPECT_EQ(f.user.Logged("progress").back(), "0");
    EXPECT_EQ(f.user.Logged("progress")[f.user.Logged("progress").size() - 2], "100");
  }
}

TEST(ExportCsv, CancelledOrUnwritableLeavesNoFile) {
  Fixture f;
  test::TempDir dir;
  f.user.files.push_back(std::nullopt);
  EXPECT_EQ(f.commands.ExportCsv(TableChoice::kJournal), Outcome::kCancelled);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A folder that does not exist: the safe writer's error report.
  f.user.files.push_back(dir / "missing" / "out.csv");
  EXPECT_EQ(f.commands.ExportCsv(TableChoice::kJournal), Outcome::kFailed);
  ASSERT_EQ(f.user.Logged("error").size(), 1u);
  EXPECT_NE(f.user.Logged("error")[0].find("out.csv"), std::string::npos) << f.user.Logged("error")[0];
  EXPECT_EQ(f.user.Logged("progress").back(), "0");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace journex

namespace journex {
namespace {

// A selection by the statistics' kinds takes exactly the rows the count by
// kind counts, kind by kind and together, in a journal with every event
// code, lost-events markers and a damaged date; the event-type boxes of
// the filter tab (alarm and fire) select fewer than the kind of alarms and
// fires counts.
TEST(KindsSelection, AgreesWithTheCountByKind) {
  Session session{CalendarDate{2026, 12, 17}};
  test::ScriptedDialogs user;
  Commands commands{session, user, nullptr, [] { return CalendarDate{2027, 3, 5}; }};
  Lines lines = {"0"};
  journalgen::GenerateArchiveLines({.events = 600, .seed = 4, .days = 30, .markers = 4},
                                   [&lines](std::string_view line) { lines.emplace_back(line); });
  lines.push_back(Ru("31.02.24R10:00:00RТревогаRраздел №1RТревога:RРПД №1R"));  // no such day
  lines[0] = std::to_string(lines.size() - 1);
  test::FillFromLines(lines, session.journal);

  EventStatistics counts;
  ASSERT_EQ(commands.CountEvents(TableChoice::kJournal, {}, counts), Outcome::kDone);
  EXPECT_EQ(counts.undated, 5);
  const auto selected = [&](const std::vector<EventKind>& kinds) {
    FilterCriteria criteria;
    criteria.by_kind = true;
    for (EventKind k : kinds)
      criteria.kind[static_cast<std::size_t>(k)] = true;
    EXPECT_EQ(commands.Search(criteria), Outcome::kDone);
    return ReportTableHasEvents(session.report) ? session.report.RowCount() - 1LL : 0LL;
  };
  for (int k = 0; k < kEventKinds; ++k) {
    const auto kind = static_cast<EventKind>(k);
    EXPECT_EQ(selected({kind}), counts.kinds[static_cast<std::size_t>(k)]) << EventKindOption(kind);
    EXPECT_GT(counts.kinds[static_cast<std::size_t>(k)], 0) << EventKindOption(kind);
  }
  EXPECT_EQ(selected({EventKind::kAlarm, EventKind::kFault, EventKind::kArming,
                      EventKind::kRestoral, EventKind::kOther}),
            counts.Total());

  FilterCriteria boxes;
  boxes.by_event = true;
  boxes.event[2] = boxes.event[3] = true;  // "тревога", "пожар"
  ASSERT_EQ(commands.Search(boxes), Outcome::kDone);
  EXPECT_LT(session.report.RowCount() - 1, counts.kinds[static_cast<std::size_t>(EventKind::kAlarm)]);
}

}  // namespace
}  // namespace journex
