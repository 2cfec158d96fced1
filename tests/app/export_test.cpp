// The exports through the window: "Экспорт в CSV..." writes the table of
// the tab in front, as journex-cli export does.
#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPageLayout>

#include "pdf/pdf_report.hpp"

#include "files/line_io.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::RunProgram;

// Adds two steps to the window fixture: loading a small known journal and triggering a menu item.
// An ASSERT inside either helper ends just that helper, so the test goes on after it.
class Exports : public WindowTest {
 protected:
  // Writes four events under their count line and opens them through the faked file dialog, whose
  // answer has to be queued before the click. The first row is dated 01.03.07 and the third
  // 03.03.07, which is where the dates in the proposed export names come from; the last row has a
  // blank in place of a date.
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
    // QAction::trigger() does nothing on a disabled action, so without the enabled check a greyed
    // item would only show up later as a missing dialog or file.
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
  EXPECT_EQ(ToUtf8(request.proposed_name), "j_2007-03-01_2007-03-03.csv");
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
  // The alarm is dated 03.03.07 too, so the selection spans the same days and the name only gains
  // "выборка".
  EXPECT_EQ(ToUtf8(dialogs->file_dialogs.back().proposed_name), "j_выборка_2007-03-01_2007-03-03.csv");
  cli = RunProgram(JOURNEX_CLI, {"export", (dir / "j.mes").string(), "-o",
                                 (dir / "cli-selection.csv").string(), "--events", "online,alarm"});
  ASSERT_EQ(cli.status, 0) << cli.output;
  EXPECT_EQ(FileText(dir / "window-selection.csv"), FileText(dir / "cli-selection.csv"));
}

TEST_F(Exports, PdfReportAndItsPrintPreview) {
  OpenJournal();
  // The command asks for the orientation first and the file second; each answer waits in its own
  // queue.
  dialogs->choices.push_back(0);
  dialogs->files.push_back(dir / "window.pdf");
  Trigger("SavePdf");
  ASSERT_EQ(dialogs->choice_dialogs.size(), 1u);
  EXPECT_EQ(dialogs->choice_dialogs[0].proposed, 0);  // landscape
  EXPECT_EQ(ToUtf8(dialogs->file_dialogs.back().title), "Сохранить отчет в PDF");
  EXPECT_EQ(dialogs->file_dialogs.back().default_suffix, "pdf");
  EXPECT_EQ(Logged("status").back(), "Экспортировано в " + (dir / "window.pdf").string());
  EXPECT_EQ(FileText(dir / "window.pdf").substr(0, 5), "%PDF-");

  // The preview renders the pages offscreen: as many as the layout gives.
  // It starts landscape, as the PDF did; turned to portrait there, the
  // next PDF proposes portrait.
  QPrinter printer(QPrinter::HighResolution);
  pdf::SetUpPage(printer);
  // The journal has four rows, and a printer set up the same way as the preview's gives the page
  // count to expect.
  const int expected = pdf::LayoutFor(printer).Pages(4);
  // Both start at values the checks below reject, so a preview that never opened fails the test.
  int previewed = -1;
  QPageLayout::Orientation shown = QPageLayout::Portrait;
  WhenModalShown([&](QWidget* modal) {
    auto* preview = modal->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    // The page count is zero until the preview has been rendered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->pageCount() > 0; }, 5000));
    previewed = preview->pageCount();
    shown = preview->orientation();
    preview->setPortraitOrientation();
  });
  Trigger("Print");
  EXPECT_EQ(previewed, expected);
  EXPECT_EQ(expected, 1);
  EXPECT_EQ(shown, QPageLayout::Landscape);
  // Cancelling the orientation question ends the command there, so no file answer is queued.
  dialogs->choices.push_back(std::nullopt);
  Trigger("SavePdf");
  EXPECT_EQ(dialogs->choice_dialogs.back().proposed, 1);
}

// The orientation dialog itself, with the keyboard: the proposed choice
// has the focus, the arrows move to the other, Enter takes it, Escape
// cancels.
TEST_F(Exports, TheOrientationIsChosenWithTheKeys) {
  // The real dialogs, with callbacks that do nothing, in place of the recording ones.
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  const ChoiceRequest request{.purpose = ChoiceRequest::kPageOrientation,
                              .title = SavePdfDialogTitle(),
                              .question = OrientationQuestion(),
                              .choices = OrientationChoices(),
                              .proposed = 0};
  struct Case {
    std::vector<Qt::Key> keys;
    std::optional<int> chosen;
  };
  const Case cases[] = {{{Qt::Key_Return}, 0}, {{Qt::Key_Down, Qt::Key_Return}, 1}, {{Qt::Key_Escape}, std::nullopt}};
  for (const Case& c : cases) {
    QString title;
    // Set up before Choose, which returns only once the keys have closed the box. The focused
    // widget is looked up again for each key because Down moves the focus.
    WhenModalShown([&](QWidget* modal) {
      title = modal->windowTitle();
      for (Qt::Key key : c.keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    });
    EXPECT_EQ(boxes.Choose(request), c.chosen);
    EXPECT_EQ(Utf8(title), "Сохранить отчет в PDF");
  }
}

TEST_F(Exports, NothingToExportBeforeAJournalIsThere) {
  for (const char* item : {"ExportCsv", "SavePdf", "Print"})
    Trigger(item);
  // The items stay enabled without a journal; each command refuses by itself, with one message and
  // before any file dialog.
  EXPECT_EQ(Logged("message"), std::vector<std::string>(3, "Нет событий для записи!"));
  EXPECT_TRUE(dialogs->file_dialogs.empty());
}

}  // namespace
}  // namespace journex::app::test
