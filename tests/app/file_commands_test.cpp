// Save all, Save selected and Open through the window, and the closing
// check. Files are compared with what journex-cli writes for the same
// journal.
#include <QAbstractItemView>
#include <QComboBox>
#include <fstream>

#include "journal_generator.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::RunProgram;

// A journal file as journex-cli decodes it from a generated image.
fs::path CliJournal(const fs::path& dir, const std::string& name, unsigned events,
                    std::uint32_t seed = 3) {
  // The fixed seed makes the same journal on each run. ring_start is a third of the events in
  // whole numbers: 40 for 120 events, 1 for 5.
  const JournalImage image =
      o340::GenerateJournalImage({.events = events, .ring_start = events / 3, .seed = seed});
  const fs::path image_file = dir / (name + ".bin");
  // The stream is a temporary, closed at the end of this statement, so the image is complete on
  // disk before the decoder starts.
  std::ofstream(image_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  const fs::path journal = dir / (name + ".mes");
  const auto result =
      RunProgram(JOURNEX_CLI, {"decode", image_file.string(), "-o", journal.string()});
  // ASSERT needs a function returning void, so a failed decode is recorded here and the path is
  // returned all the same.
  EXPECT_EQ(result.status, 0) << result.output;
  return journal;
}

// Copies the event cells into strings of their own, so a snapshot taken before another Open can be
// compared afterwards. Row 0 is the heading and column 0 the row number, whose padding may differ
// between tables with equal events; both are left out. An emptied journal still yields one row,
// since its RowCount is 2.
std::vector<std::vector<std::string>> Cells(const JournalTable& table) {
  std::vector<std::vector<std::string>> cells;
  for (int r = 1; r < table.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 1; c < kColumns; ++c)
      row.emplace_back(table.Cell(c, r));
    cells.push_back(std::move(row));
  }
  return cells;
}

// Drives the file commands through the buttons, with the answers to the file dialogs queued
// beforehand, and can fill the journal from a simulated panel as well as from a file.
class FileCommands : public WindowTest {
 protected:
  void Open(const fs::path& file) {
    dialogs->files.push_back(file);
    Click("LoadButton");
  }
  // Without a value the dialog counts as cancelled.
  void SaveAll(const std::optional<fs::path>& file) {
    dialogs->files.push_back(file);
    Click("SaveButton");
  }
  // A read from a simulated panel of its own, to its end; every box is
  // answered by the log.
  void ReadFromPanel(unsigned events) {
    // Each simulator keeps its output and image in a folder of its own.
    simulator_dirs.push_back(std::make_unique<journex::test::TempDir>());
    simulators.push_back(journex::test::StartSimulatorOnPty(
        O340_SIM, *simulator_dirs.back(),
        {"--baud", "115200", "--events", std::to_string(events)}));
    ASSERT_FALSE(simulators.back().device.empty());
    auto* port = Find<QComboBox>("PortNumber");
    port->addItem(QString::fromStdString(simulators.back().device));
    // The new device was added at the end of the list, so the last entry is this read's simulator
    // even when earlier ones are still listed.
    port->setCurrentIndex(port->count() - 1);
    Tabs()->setCurrentIndex(0);
    Click("ReadButton");
    // The click returns while the transfer is still running, so the events are looked at only
    // after it has ended, within 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 30000));
    ASSERT_FALSE(IsJournalEmpty(window().session().journal));
  }

  // Members are destroyed in reverse order, so the simulators go before the folders they write
  // into. Keep the folders declared first.
  std::vector<std::unique_ptr<journex::test::TempDir>> simulator_dirs;
  std::vector<journex::test::SimulatorOnPty> simulators;
};

TEST_F(FileCommands, SaveAllWritesWhatTheCommandLineWritesAndOpenGivesItBack) {
  const fs::path original = CliJournal(dir.path(), "original", 120);
  Open(original);
  const auto opened = Cells(window().session().journal);
  ASSERT_EQ(opened.size(), 120u);
  // Cells leaves the number column out, so its text is checked here on its own.
  EXPECT_EQ(std::string(window().session().journal.Cell(0, 1)), "1");  // no padding after Open

  SaveAll(dir / "saved.mes");
  EXPECT_TRUE(window().session().state.journal_saved);
  const FileDialogRequest& request = dialogs->file_dialogs.back();
  EXPECT_EQ(ToUtf8(request.title), "Сохранить всё содержимое журнала");
  EXPECT_EQ(request.proposed_name, "report-KUZ_5-March");
  EXPECT_EQ(request.default_suffix, "mes");
  EXPECT_EQ(FileText(dir / "saved.mes"), FileText(original));
  // The report beside it is the one journex-cli makes of the saved file.
  fs::rename(dir / "saved.doc", dir / "window.doc");
  // The window's report was moved aside first, because the command line writes to the same name,
  // saved.doc, and would replace it.
  const auto report = RunProgram(
      JOURNEX_CLI, {"report", (dir / "saved.mes").string(), "-o", (dir / "saved.doc").string()});
  ASSERT_EQ(report.status, 0) << report.output;
  EXPECT_EQ(FileText(dir / "window.doc"), FileText(dir / "saved.doc"));
  EXPECT_EQ(Logged("status"),
            (std::vector<std::string>{"Чтение журнала из файла (original.mes) завершено.",
                                      "Запись журнала в файл завершена.",
                                      "Записано в " + (dir / "saved.doc").string()}));

  Open(dir / "saved.mes");
  EXPECT_EQ(Cells(window().session().journal), opened);
  EXPECT_TRUE(log.back().find("status: Чтение журнала из файла (saved.mes)") == 0);
}

TEST_F(FileCommands, ReportsTakeTheTypeOfTheSettings) {
  // Set and confirmed before saving: type 1 gives a .txt report beside the journal, where the test
  // above gets a .doc.
  window().session().settings.SelectReportType(1);
  window().session().settings.Confirm();
  Open(CliJournal(dir.path(), "journal", 5));
  SaveAll(dir / "week.mes");
  EXPECT_TRUE(fs::exists(dir / "week.txt"));
  EXPECT_FALSE(fs::exists(dir / "week.doc"));
}

TEST_F(FileCommands, RefusalsAndCancelledDialogsWriteNothing) {
  // Nothing to save yet, in either table.
  Click("SaveButton");
  // Tab 2 is shown by hand, with no search to fill its table, so that its save button can be
  // pressed on an empty one.
  Tabs()->setTabVisible(2, true);
  Tabs()->setCurrentIndex(2);
  Click("SaveAsButton");
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(Logged("message"),
            (std::vector<std::string>{"Нет событий для записи!", "Нет событий для записи!"}));
  // Both refusals come before a file dialog is opened.
  EXPECT_TRUE(Logged("file").empty());

  // A cancelled save dialog.
  Open(CliJournal(dir.path(), "journal", 5));
  log.clear();
  SaveAll(std::nullopt);
  // The whole log is compared, so a status, message or error after the cancelled dialog would fail
  // here.
  EXPECT_EQ(log, std::vector<std::string>{"file: Сохранить всё содержимое журнала"});
  EXPECT_FALSE(window().session().state.journal_saved);
}

TEST_F(FileCommands, OpenOfAMissingOrAForeignFile) {
  Open(CliJournal(dir.path(), "journal", 7));
  const auto before = Cells(window().session().journal);

  // A name that does not exist changes only the status text.
  Open(dir / "missing.mes");
  EXPECT_EQ(log.back(), "status: Файла не существует.");
  EXPECT_EQ(Cells(window().session().journal), before);

  // A text file that is not a journal empties both tables.
  std::ofstream(dir / "notes.mes") << "shopping list\r\nbread, milk, apples\r\n";
  log.clear();
  Open(dir / "notes.mes");
  EXPECT_EQ(log, (std::vector<std::string>{"file: Открыть файл с событиями",
                                           "message: Выбранный файл не соответствует программе!",
                                           "status: Выбранный файл не соответствует программе."}));
  EXPECT_TRUE(IsJournalEmpty(window().session().journal));
  // An emptied table keeps its heading and one blank row. The view shows one row fewer than
  // RowCount, hence 1 below.
  EXPECT_EQ(window().session().journal.RowCount(), 2);
  EXPECT_EQ(Find<QAbstractItemView>("StringGrid1")->model()->rowCount(), 1);
}

// The file the program is started with (a double click in the file
// manager) is opened as Open opens a chosen one: the same table, the same
// texts, the journal tab in front, and no question when the window closes.
TEST_F(FileCommands, AFileGivenToTheProgramOpensAsOpenDoes) {
  const fs::path journal = CliJournal(dir.path(), "Журнал с объекта", 12);
  Open(journal);
  const auto opened = Cells(window().session().journal);
  std::ofstream(dir / "notes.mes") << "shopping list\r\nbread, milk, apples\r\n";
  struct Case {
    const char* name;
    fs::path file;
    std::vector<std::string> shown;
    bool filled;
  };
  const Case cases[] = {
      {"a journal", journal,
       {"status: Чтение журнала из файла (Журнал с объекта.mes) завершено."}, true},
      {"a file that is no journal", dir / "notes.mes",
       {"message: Выбранный файл не соответствует программе!",
        "status: Выбранный файл не соответствует программе."},
       false},
      {"a file that is not there", dir / "missing.mes", {"status: Файла не существует."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh. Opening a missing file leaves the table as it was, so that case can
    // expect an empty journal only if nothing is carried over.
    Start({});
    // Another tab is put in front first, so finding the journal tab there afterwards proves that
    // opening switched to it.
    Tabs()->setCurrentIndex(kFilterTab);
    log.clear();
    window().OpenJournalFile(c.file);
    Settle();
    EXPECT_EQ(log, c.shown);
    EXPECT_TRUE(dialogs->file_dialogs.empty()) << "no file dialog";
    if (c.filled) {
      EXPECT_EQ(Cells(window().session().journal), opened);
      EXPECT_EQ(Tabs()->currentIndex(), kJournalTab);
      EXPECT_TRUE(Find<QPushButton>("SaveButton")->isEnabled());
    } else {
      EXPECT_TRUE(IsJournalEmpty(window().session().journal));
    }
    log.clear();
    EXPECT_TRUE(window().close());
    EXPECT_TRUE(Logged("ask").empty());
  }
}

TEST_F(FileCommands, AFileThatCannotBeWrittenIsAnErrorReportNamingIt) {
  Open(CliJournal(dir.path(), "journal", 5));
  // A folder already has the chosen name, so the journal file cannot be created there.
  fs::create_directory(dir / "folder.mes");
  log.clear();
  SaveAll(dir / "folder.mes");
  ASSERT_EQ(Logged("error").size(), 1u);
  EXPECT_NE(Logged("error")[0].find((dir / "folder.mes").string()), std::string::npos);
  EXPECT_TRUE(Logged("status").empty());
  EXPECT_FALSE(window().session().state.journal_saved);

  // Only the report fails: the journal file stays written and counts as
  // saved, and no status text claims success.
  fs::create_directory(dir / "week.doc");
  log.clear();
  SaveAll(dir / "week.mes");
  EXPECT_EQ(Logged("error").size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(dir / "week.mes"));
  EXPECT_TRUE(window().session().state.journal_saved);
  EXPECT_TRUE(Logged("status").empty());
}

// The closing check, case by case: what was done, the answers given, and
// what the closing shows.
enum class Step { kRead, kSave, kOpen };

// The steps run first, then the window is closed with the answers queued. prompt tells whether the
// question must appear, and closes whether the window may go. save_dialog_cancelled and save_fails
// choose what the save dialog answers after a Yes.
struct ClosingCase {
  const char* name;
  std::vector<Step> steps;
  std::deque<bool> answers;
  bool save_dialog_cancelled = false;
  bool save_fails = false;
  bool prompt = false;
  bool closes = true;
};

TEST_F(FileCommands, TheClosingCheckAsksOnlyForUnsavedEventsReadFromThePanel) {
  const std::string question =
      "ask: На вкладке 'Содержимое журнала' есть несохраненные события. Продолжить процедуру "
      "выхода из программы с записью их на диск? ";
  const fs::path opened = CliJournal(dir.path(), "opened", 9);
  fs::create_directory(dir / "folder.mes");
  // The flags after the answers are, in order, cancelled dialog, failing save, prompt and closes.
  // After a Yes, a cancelled dialog still lets the window close, while a save that fails keeps it
  // open: the last case answers with folder.mes, which is a folder, and expects closes to be
  // false.
  const ClosingCase cases[] = {
      {"read, then No", {Step::kRead}, {false}, false, false, true, true},
      {"read, then Yes and a cancelled dialog", {Step::kRead}, {true}, true, false, true, true},
      {"read, save, read again",
       {Step::kRead, Step::kSave, Step::kRead},
       {},
       false,
       false,
       false,
       true},
      {"open only", {Step::kOpen}, {}, false, false, false, true},
      {"read, then open", {Step::kRead, Step::kOpen}, {false}, false, false, true, true},
      {"read, then Yes and a save that fails", {Step::kRead}, {true}, false, true, true, false},
  };
  // Counts across all cases, so each save gets a new name such as saved-1.mes.
  int saves = 0;
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start({});
    for (Step step : c.steps) {
      switch (step) {
        case Step::kRead:
          ReadFromPanel(30);
          break;
        case Step::kSave:
          SaveAll(dir / ("saved-" + std::to_string(++saves) + ".mes"));
          break;
        case Step::kOpen:
          Open(opened);
          break;
      }
    }
    // Cleared after the steps, whose own dialogs and status texts would otherwise count as part of
    // the closing.
    log.clear();
    dialogs->answers = c.answers;
    // The closing's file answer is queued only now, since Open and SaveAll in the steps draw on
    // the same queue.
    if (c.save_dialog_cancelled)
      dialogs->files.push_back(std::nullopt);
    if (c.save_fails)
      dialogs->files.push_back(dir / "folder.mes");
    // QWidget::close() returns false when the window refuses to close.
    EXPECT_EQ(window().close(), c.closes);
    EXPECT_EQ(!Logged("ask").empty(), c.prompt);
    // front() must not be called on an empty log; a question that never came has already failed
    // the check above.
    if (c.prompt && !log.empty()) {
      EXPECT_EQ(log.front(), question);
    }
    // An answer left over means that an expected question or file dialog never came up.
    EXPECT_TRUE(dialogs->answers.empty());
    EXPECT_TRUE(dialogs->files.empty());
    EXPECT_EQ(Logged("error").size(), c.save_fails ? 1u : 0u);
    EXPECT_EQ(window().isVisible(), !c.closes);
  }
}

}  // namespace
}  // namespace journex::app::test
