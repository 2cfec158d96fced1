// The filter tab through its widgets: the panel's cascades, the search and
// the report tab, and Save selected against journex-cli filter.
#include <QAbstractItemView>
#include <QAction>
#include <fstream>

#include "filter/filter_engine.hpp"
#include "journal_generator.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::RunProgram;

// The tests drive the panel by object name and read results from the session. The constructor
// brings the filter tab to the front; a test that calls Start again has to select the tab itself.
class FilterTabTest : public WindowTest {
 protected:
  FilterTabTest() { Tabs()->setCurrentIndex(kFilterTab); }

  QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
  QComboBox* List(const char* name) { return Find<QComboBox>(name); }
  // A user's choice in a list.
  void Choose(const char* name, int index) {
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so it is
    // emitted by hand for the code listening to it.
    QComboBox* list = List(name);
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  // The file names are fixed, so a second call in one test would overwrite the first journal.
  fs::path JournalFile(unsigned events) {
    const JournalImage image =
        o340::GenerateJournalImage({.events = events, .ring_start = 7, .seed = 11});
    const fs::path image_file = dir / "image.bin";
    std::ofstream(image_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    const fs::path journal = dir / "journal.mes";
    EXPECT_EQ(
        RunProgram(JOURNEX_CLI, {"decode", image_file.string(), "-o", journal.string()}).status, 0);
    return journal;
  }
  // The journal is loaded from its own tab, and then the filter tab returns to the front for the
  // clicks that follow.
  void OpenJournal(const fs::path& file) {
    Tabs()->setCurrentIndex(kJournalTab);
    dialogs->files.push_back(file);
    Click("LoadButton");
    Tabs()->setCurrentIndex(kFilterTab);
  }
  // Starts at row 1, past the heading, so front() is the first event found.
  std::vector<std::string> ReportColumn(int column) {
    std::vector<std::string> cells;
    const JournalTable& report = window().session().report;
    for (int r = 1; r < report.RowCount(); ++r)
      cells.emplace_back(report.Cell(column, r));
    return cells;
  }
};

// checked counts only for check boxes; for buttons, lists and labels it is false and not looked
// at.
struct Expect {
  const char* name;
  bool enabled;
  bool checked;
};

struct Cascade {
  const char* what;
  std::vector<const char*> clicks;
  std::vector<Expect> expected;
};

TEST_F(FilterTabTest, TheCascadesOfThePanelShowOnTheWidgets) {
  // Each click toggles, so a repeated name undoes the earlier one. In the second case the second
  // ByDate drops that group while ByZone stays, so RunSearch remains enabled; in the fourth,
  // ByEvent was the only group and RunSearch goes off. In the third, ByEvent goes on, off and on
  // again, which discards Alarm and Fire and leaves OnLine alone.
  const Cascade cascades[] = {
      {"a first group enables the search",
       {"ByDate"},
       {{"RunSearch", true, false}, {"DateFrom", true, false}, {"YearTo", true, false}}},
      {"the last group dropped disables it",
       {"ByDate", "ByZone", "ByDate"},
       {{"RunSearch", true, false}, {"DateFrom", false, false}, {"Zone1", true, true}}},
      {"ByEvent gives взятие only",
       {"ByEvent", "Alarm", "Fire", "ByEvent", "ByEvent"},
       {{"OnLine", true, true}, {"Alarm", true, false}, {"Fire", true, false}}},
      {"ByEvent dropped clears and disables the types",
       {"ByEvent", "Alarm", "ByEvent"},
       {{"RunSearch", false, false}, {"OnLine", false, false}, {"Alarm", false, false}}},
      {"все разделы and back leaves partition 1",
       {"ByZone", "Zone5", "ZoneAll", "ZoneAll"},
       {{"ZoneAll", true, false},
        {"Zone1", true, true},
        {"Zone5", true, false},
        {"Zone16", true, false}}},
      {"все разделы checks all sixteen, one may be dropped again",
       {"ByZone", "ZoneAll", "Zone7"},
       {{"ZoneAll", true, true},
        {"Zone1", true, true},
        {"Zone7", true, false},
        {"Zone16", true, true}}},
      {"ByZone dropped with все разделы checked",
       {"ByZone", "ZoneAll", "ByZone"},
       {{"ZoneAll", false, false}, {"Zone1", false, false}, {"Zone16", false, false}}},
      {"BySystem gives пульт",
       {"BySystem"},
       {{"Pult", true, true},
        {"Rpu", true, false},
        {"Rpd", true, false},
        {"Gsm", true, false},
        {"Rpu1", false, false},
        {"Rpd1", false, false},
        {"from", false, false},
        {"unit570", false, false}}},
      {"Rpu gives Rpu1 only",
       {"BySystem", "Rpu", "Rpu3", "Rpu", "Rpu"},
       {{"Rpu1", true, true}, {"Rpu2", true, false}, {"Rpu3", true, false}, {"Rpu4", true, false}}},
      {"Rpd enables its lists and labels",
       {"BySystem", "Rpd"},
       {{"Rpd1", true, false}, {"Rpd2", true, false}, {"from", true, false}, {"to", true, false}}},
      {"BySystem dropped with Rpu and Rpd checked",
       {"BySystem", "Rpu", "Rpu2", "Rpd", "BySystem"},
       {{"Rpu", false, false},
        {"Rpd", false, false},
        {"Rpu1", false, false},
        {"Rpu2", false, false},
        {"Rpu4", false, false},
        {"Rpd1", false, false},
        {"Rpd2", false, false},
        {"from", false, false},
        {"to", false, false},
        {"unit570", false, false}}},
  };
  for (const Cascade& cascade : cascades) {
    SCOPED_TRACE(cascade.what);
    // A new window for each case, because the expected states count from an untouched panel.
    Start({});
    Tabs()->setCurrentIndex(kFilterTab);
    for (const char* name : cascade.clicks)
      Click(name);
    for (const Expect& e : cascade.expected) {
      QWidget* widget = Find(e.name);
      EXPECT_EQ(widget->isEnabled(), e.enabled) << e.name;
      // The cast gives null for a widget that is no check box, and the checked column is then
      // skipped.
      if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        EXPECT_EQ(box->isChecked(), e.checked) << e.name;
      }
    }
  }
}

// Indexes count from 0: day index 2 reads "03", month index 5 reads "06", and year index 10 is
// 2006 + 10 = 2016. Dropping the group only disables the lists; it doesn't reset them.
TEST_F(FilterTabTest, ThePeriodIsKeptWhenItsGroupIsDroppedAndChosenAgain) {
  Click("ByDate");
  Choose("DateFrom", 2);
  Choose("MonthFrom", 5);
  Choose("YearTo", 10);
  Click("ByDate");
  EXPECT_FALSE(List("DateFrom")->isEnabled());
  Click("ByDate");
  EXPECT_EQ(Utf8(List("DateFrom")->currentText()), "03");
  EXPECT_EQ(Utf8(List("MonthFrom")->currentText()), "06");
  EXPECT_EQ(Utf8(List("YearTo")->currentText()), "2016");
  // Both end years count: 2099 - 2006 + 1 = 94.
  EXPECT_EQ(List("YearFrom")->count(), 94);  // 2006 to 2099
}

TEST_F(FilterTabTest, ASearchFillsTheReportTabAsTheFilterEngineDoes) {
  const fs::path journal = JournalFile(400);
  OpenJournal(journal);
  Click("ByEvent");  // взятие
  Click("Alarm");
  Click("Fire");
  // The criteria are read from the panel after the clicks and before the search, so the engine is
  // run directly on the choice the button will use.
  FilterCriteria criteria = window().session().panel.Criteria();
  JournalTable expected;
  FilterJournal(window().session().journal, criteria, expected);
  // A search that finds nothing also gives two rows, the heading and a marker, so more than 2
  // means real events were found.
  ASSERT_GT(expected.RowCount(), 2);

  log.clear();
  Click("RunSearch");
  EXPECT_TRUE(Tabs()->isTabVisible(kReportTab));
  EXPECT_EQ(Tabs()->currentIndex(), kReportTab);
  EXPECT_EQ(window().HighlightedTab(), kReportTab);
  EXPECT_TRUE(Find("SaveAsButton")->isEnabled());
  EXPECT_TRUE(Find<QAction>("SaveChosen")->isEnabled());
  EXPECT_FALSE(Find("SaveButton")->isEnabled());
  // Qt returns null when no override cursor is set, so a busy cursor set during the search must
  // have been restored.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The heading is a row of the table but not an event.
  const int found = expected.RowCount() - 1;
  EXPECT_EQ(log, (std::vector<std::string>{
                     "status: Идет поиск событий с заданными параметрами...",
                     "status: После фильтрации найдено " + std::to_string(found) + " событий"}));
  const JournalTable& report = window().session().report;
  ASSERT_EQ(report.RowCount(), expected.RowCount());
  // Starts at 0 in both directions, so the heading and the running numbers are compared too.
  for (int r = 0; r < report.RowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      ASSERT_EQ(std::string(report.Cell(c, r)), std::string(expected.Cell(c, r)));
  EXPECT_EQ(Find<QAbstractItemView>("StringGrid2")->model()->rowCount(), found);

  // Save selected writes what journex-cli filter writes for the same choice.
  dialogs->files.push_back(dir / "selection.mes");
  Click("SaveAsButton");
  EXPECT_EQ(dialogs->file_dialogs.back().proposed_name, "filtered report-KUZ_5-March");
  EXPECT_EQ(ToUtf8(dialogs->file_dialogs.back().title), "Сохранить выбранное");
  // Saving a selection does not count as saving the journal, whose other events may still be
  // unsaved.
  EXPECT_FALSE(window().session().state.journal_saved);
  // The three types match the panel: online was ticked by ByEvent itself, alarm and fire by the
  // clicks.
  const auto cli =
      RunProgram(JOURNEX_CLI, {"filter", journal.string(), "-o", (dir / "cli.mes").string(),
                               "--events", "online,alarm,fire"});
  ASSERT_EQ(cli.status, 0) << cli.output;
  EXPECT_EQ(FileText(dir / "selection.mes"), FileText(dir / "cli.mes"));
  EXPECT_TRUE(fs::exists(dir / "selection.doc"));

  // Back on the first tab Save selected is off again.
  Tabs()->setCurrentIndex(kJournalTab);
  EXPECT_FALSE(Find<QAction>("SaveChosen")->isEnabled());
  EXPECT_FALSE(Find("SaveAsButton")->isEnabled());
}

TEST_F(FilterTabTest, ASecondSearchReplacesTheFirstAndRenumbers) {
  OpenJournal(JournalFile(300));
  Click("ByEvent");
  Click("Alarm");
  Click("RunSearch");
  // Kept as a number, because the second search refills the same report table.
  const int first = window().session().report.RowCount();
  Tabs()->setCurrentIndex(kFilterTab);
  // ByEvent had ticked OnLine, so this click clears it and the second result must be smaller.
  Click("OnLine");  // тревога alone
  Click("RunSearch");
  const JournalTable& report = window().session().report;
  EXPECT_LT(report.RowCount(), first);
  EXPECT_EQ(ReportColumn(0).front(), "   1");
  // The number follows three blanks whatever its length: with 13 rows, heading included, the last
  // cell reads "   12".
  EXPECT_EQ(ReportColumn(0).back(), "   " + std::to_string(report.RowCount() - 1));
  EXPECT_TRUE(Tabs()->isTabVisible(kReportTab));
}

// An upper end below the lower one is raised to it when the search runs. Rpd1 index 20 reads "21"
// and Rpd2 index 4 lies below it, so Rpd2 becomes "21". YearFrom index 3 is 2009 and YearTo index
// 1 is 2007, so YearTo becomes "2009".
TEST_F(FilterTabTest, TheSearchShowsTheCorrectedEndsOfTheRanges) {
  Click("ByDate");
  Click("BySystem");
  Click("Rpd");
  Choose("Rpd1", 20);
  Choose("Rpd2", 4);
  Choose("YearFrom", 3);
  Choose("YearTo", 1);
  Click("RunSearch");
  EXPECT_EQ(Utf8(List("Rpd2")->currentText()), "21");
  EXPECT_EQ(Utf8(List("YearTo")->currentText()), "2009");
}

TEST_F(FilterTabTest, NothingFoundShowsTheMarkerRowAndRefusesSaveSelected) {
  // A search right after start-up, over an empty journal.
  Click("ByZone");
  Click("RunSearch");
  EXPECT_EQ(Tabs()->currentIndex(), kReportTab);
  // The heading and the marker row, whose first event cell holds "   Дата" in place of a date. The
  // marker is not counted, so the status says 0.
  EXPECT_EQ(window().session().report.RowCount(), 2);
  EXPECT_EQ(ToUtf8(std::string(window().session().report.Cell(1, 1))), "   Дата");
  EXPECT_EQ(log.back(), "status: После фильтрации найдено 0 событий");
  Click("SaveAsButton");
  // The marker row does not count as something to save. The message is the last entry, so no file
  // dialog or status follows it.
  EXPECT_EQ(log.back(), "message: Нет событий для записи!");
}

}  // namespace
}  // namespace journex::app::test
