// The exports through the window: "Экспорт в CSV..." writes the table of
// the tab in front, as journex-cli export does.
#include <QAction>

#include "files/line_io.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::RunProgram;

class Exports : public WindowTest {
 protected:
  void OpenJournal() {
    Lines lines = {"4"};
    for (const char* line : {"01.03.07R10:00:00RВзятRраздел №1 (склад; двор)Rпо коду №5RR",
                             "03.03.07R11:00:00RТревогаRраздел №3RТревога:RРПД №7R",
                             "03.03.07R12:00:00RНеисправностьRсистемыRНет связи:RGSMR",
                             " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R"})
      lines.push_back(Ru(line));
    WriteLines(dir / "j.mes", lines);
    dialogs->files.push_back(dir / "j.mes");
    Click("LoadButton");
    ASSERT_FALSE(IsJournalEmpty(window().session().journal));
  }
  void Trigger(const char* item) {
    QAction* action = Find<QAction>(item);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    Settle();
  }
};

TEST_F(Exports, CsvOfTheTabInFrontAsTheCommandLineWritesIt) {
  OpenJournal();
  dialogs->files.push_back(dir / "window.csv");
  Trigger("ExportCsv");
  const FileDialogRequest& request = dialogs->file_dialogs.back();
  EXPECT_EQ(request.purpose, FileDialogRequest::kExportFile);
  EXPECT_EQ(request.proposed_name, "report-KUZ_5-March");
  EXPECT_EQ(Logged("status").back(), "Экспортировано в " + (dir / "window.csv").string());
  auto cli = RunProgram(JOURNEX_CLI, {"export", (dir / "j.mes").string(), "-o",
                                      (dir / "cli.csv").string()});
  ASSERT_EQ(cli.status, 0) << cli.output;
  EXPECT_EQ(FileText(dir / "window.csv"), FileText(dir / "cli.csv"));
  EXPECT_EQ(window().findChild<QProgressBar*>("pb1")->value(), 0);

  // On the report tab, the search's result.
  Tabs()->setCurrentIndex(kFilterTab);
  Click("ByEvent");  // with "взятие" ticked
  Click("Alarm");
  Click("RunSearch");
  ASSERT_EQ(Tabs()->currentIndex(), kReportTab);
  dialogs->files.push_back(dir / "window-selection.csv");
  Trigger("ExportCsv");
  EXPECT_EQ(dialogs->file_dialogs.back().proposed_name, "filtered report-KUZ_5-March");
  cli = RunProgram(JOURNEX_CLI, {"export", (dir / "j.mes").string(), "-o",
                                 (dir / "cli-selection.csv").string(), "--events", "online,alarm"});
  ASSERT_EQ(cli.status, 0) << cli.output;
  EXPECT_EQ(FileText(dir / "window-selection.csv"), FileText(dir / "cli-selection.csv"));
}

TEST_F(Exports, NothingToExportBeforeAJournalIsThere) {
  Trigger("ExportCsv");
  EXPECT_EQ(Logged("message"), std::vector<std::string>{"Нет событий для записи!"});
  EXPECT_TRUE(dialogs->file_dialogs.empty());
}

}  // namespace
}  // namespace journex::app::test
