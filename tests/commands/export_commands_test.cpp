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
#include "files/safe_writer.hpp"
#include "files/save_open.hpp"
#include "base/platform.hpp"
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
       "report-KUZ_2007-03-01_2007-03-02.csv",
       {"1;01.03.2007;09:00:00;Взят;раздел №1;по коду №5;",
        "2;01.03.2007;10:00:00;Пожар;раздел №2;Пожар:;РПД №1",
        "3;02.03.2007;11:00:00;Снят;раздел №1;по коду №5;"}},
      // The search keeps the fire only; the rows are numbered afresh.
      {TableChoice::kReport,
       "report-KUZ_выборка_2007-03-01.csv",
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
    EXPECT_EQ(ToUtf8(asked.proposed_name), c.proposed);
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

// The names the export dialogs propose tell journals apart: the journal
// file's name (or the panel's journal), the selection, the period of the
// table's events (its days in any order, markers and undated rows left
// out), and the extension.
TEST(ExportNames, FromTheJournalFileAndThePeriod) {
  struct Case {
    const char* name;
    const char* file;  // opened from, or none (read from the panel)
    std::vector<const char*> lines;
    TableChoice table;
    const char* what;
    const char* proposed;
  };
  const char* const fire = "01.03.07R10:00:00RПожарRраздел №2RПожар:RРПД №1R";
  const char* const marker = " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R";
  const Case cases[] = {
      {"a journal file", "Объект 7.mes",
       {"14.12.07R09:30:15RВзятRраздел №1Rпо коду №5RR", marker,
        "20.12.07R18:00:00RСнятRраздел №1Rпо коду №5RR"},
       TableChoice::kJournal, "", "Объект 7_2007-12-14_2007-12-20.csv"},
      {"its selection", "Объект 7.mes",
       {"14.12.07R09:30:15RВзятRраздел №1Rпо коду №5RR", fire}, TableChoice::kReport, "",
       "Объект 7_выборка_2007-03-01.csv"},
      {"a picture of it", "Объект 7.mes", {fire}, TableChoice::kJournal, "статистика",
       "Объект 7_статистика_2007-03-01.png"},
      {"out of order, over a new year", "архив.2007.mes",
       {"02.01.08R01:00:00RСнятRRRR", "30.12.07R23:00:00RВзятRRRR"}, TableChoice::kJournal, "",
       "архив.2007_2007-12-30_2008-01-02.pdf"},
      {"read from the panel", nullptr, {fire}, TableChoice::kJournal, "",
       "report-KUZ_2007-03-01.csv"},
      {"no dated event: the day it is made", "Щит \"A\"|2.mes", {marker, "1.3.07R10:00RВзятRRRR"},
       TableChoice::kJournal, "", "Щит _A__2_2027-03-05.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Lines lines = {std::to_string(c.lines.size())};
    for (const char* line : c.lines)
      lines.push_back(Ru(line));
    ClearJournalTable(f.session.journal);
    test::FillFromLines(lines, f.session.journal);
    if (c.file != nullptr)
      f.session.journal_file = std::filesystem::path("/some/folder") / PathFromUtf8(c.file);
    FilterCriteria fires;
    fires.by_event = true;
    fires.event[kFire] = true;
    if (c.table == TableChoice::kReport) {
      ASSERT_EQ(f.commands.Search(fires), Outcome::kDone);
    }
    const std::string suffix = std::string(c.proposed).substr(std::string(c.proposed).rfind('.') + 1);
    EXPECT_EQ(ToUtf8(f.commands.ProposedExportName(c.table, suffix, Ru(c.what))), c.proposed);
  }
}

// The PDF report: the orientation is asked before the file (landscape
// proposed at first, then the last one chosen), printing starts with it
// and keeps what its dialog left; a cancelled choice writes nothing.
TEST(ExportPdf, AsksTheOrientationAndRemembersIt) {
  Fixture f;
  test::TempDir dir;
  std::vector<PageOrientation> written;
  const auto write = [&](const JournalTable&, const std::filesystem::path& path,
                         PageOrientation orientation, const std::function<void(int)>&) {
    written.push_back(orientation);
    WriteFileSafely(path, [](ByteOutput& out) { out.Append("%PDF-"); });
  };
  f.user.choices = {1, std::nullopt, 0};
  f.user.files = {dir / "a.pdf", dir / "c.pdf"};
  EXPECT_EQ(f.commands.ExportPdf(TableChoice::kJournal, write), Outcome::kDone);
  EXPECT_EQ(f.commands.ExportPdf(TableChoice::kJournal, write), Outcome::kCancelled);
  ASSERT_EQ(f.user.choice_dialogs.size(), 2u);
  EXPECT_EQ(f.user.choice_dialogs[0].proposed, 0);  // landscape at first
  EXPECT_EQ(f.user.choice_dialogs[1].proposed, 1);  // then the portrait chosen
  EXPECT_EQ(ToUtf8(f.user.choice_dialogs[0].title), "Сохранить отчет в PDF");
  EXPECT_EQ(ToUtf8(f.user.choice_dialogs[0].choices[1]), "Книжная");
  EXPECT_EQ(f.user.file_dialogs.size(), 1u) << "no file dialog after a cancelled choice";
  EXPECT_EQ(ToUtf8(f.user.file_dialogs[0].proposed_name), "report-KUZ_2007-03-01_2007-03-02.pdf");

  // Printing starts portrait too; its dialog turns the pages back.
  std::vector<PageOrientation> printed;
  EXPECT_EQ(f.commands.PrintTable(TableChoice::kJournal,
                                  [&](const JournalTable&, PageOrientation& orientation) {
                                    printed.push_back(orientation);
                                    orientation = PageOrientation::kLandscape;
                                  }),
            Outcome::kDone);
  EXPECT_EQ(f.commands.ExportPdf(TableChoice::kJournal, write), Outcome::kDone);
  EXPECT_EQ(f.user.choice_dialogs.back().proposed, 0);
  EXPECT_EQ(written, (std::vector<PageOrientation>{PageOrientation::kPortrait, PageOrientation::kLandscape}));
  EXPECT_EQ(printed, (std::vector<PageOrientation>{PageOrientation::kPortrait}));
  EXPECT_EQ(f.user.Logged("status").back(), "Экспортировано в " + ToUtf8(PathText(dir / "c.pdf")));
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
