// Synchronisation into the archive through the window, compared with what
// journex-cli sync writes for the same journal and file.
#include <QAction>
#include <fstream>

#include "files/line_io.hpp"
#include "journal_generator.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::RunProgram;

// Runs the same synchronisation through the window and through journex-cli and compares the
// archives byte for byte. The fixture makes one long journal, and Piece cuts numbered ranges from
// it, so a test decides by its numbers whether two files overlap or leave a gap. Answers and file
// choices are queued in dialogs before the click that uses them, and log records the questions,
// file dialogs and messages in order.
constexpr const char* kArchive = "Archive_Journex-KUZ.mes";

class SyncThroughWindow : public WindowTest {
 protected:
  // The fixed seed gives the same 600 events on every run. A failed decode is reported by EXPECT
  // because ASSERT cannot be used in a constructor.
  SyncThroughWindow() {
    // One long journal; the files of the tests are pieces of it.
    const JournalImage image =
        o340::GenerateJournalImage({.events = 600, .ring_start = 0, .seed = 21});
    std::ofstream(dir / "image.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    const auto r = RunProgram(
        JOURNEX_CLI, {"decode", (dir / "image.bin").string(), "-o", (dir / "whole.mes").string()});
    EXPECT_EQ(r.status, 0) << r.output;
    whole_ = ReadLines(dir / "whole.mes");
  }

  // Event lines first to last (1-based) of the long journal as a file.
  fs::path Piece(const fs::path& file, int first, int last) {
    // The first line of a file is its event count: 100 to 300 gives 201. The same line at index 0
    // of whole_ makes event i sit at index i, and at() throws if a range runs past the end.
    Lines lines{std::to_string(last - first + 1)};
    for (int i = first; i <= last; ++i)
      lines.push_back(whole_.at(static_cast<std::size_t>(i)));
    fs::create_directories(file.parent_path());
    WriteLines(file, lines);
    return file;
  }
  void OpenJournal(const fs::path& file) {
    dialogs->files.push_back(file);
    Click("LoadButton");
  }
  // journex-cli sync of the same two files, in a folder of its own.
  std::pair<std::string, std::string> CliArchive(const fs::path& journal, const fs::path& file,
                                                 const std::string& name) {
    const fs::path folder = dir / ("cli-" + name);
    fs::create_directories(folder);
    // The archive is written beside the chosen file under a fixed name, so the command line gets a
    // copy in its own folder and cannot touch the window's result.
    fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
    const auto r = RunProgram(
        JOURNEX_CLI, {"sync", journal.string(), (folder / file.filename()).string(), "--yes"},
        settings_dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    return {FileText(folder / kArchive), FileText(folder / "Archive_Journex-KUZ.doc")};
  }

  Lines whole_;
};

// These texts carry the "ask: " prefix because they are compared with whole entries of log;
// Logged("ask") returns entries without it.
const std::string kChooseQuestion =
    "ask: Укажите файл, на основе данных которого будут сохранены текущие события в "
    "хронологическом порядке в соответствии с настройками из меню 'Сервис'. Продолжить процедуру "
    "сохранения с текущими настройками? ";
const std::string kConfirmQuestion =
    "ask: Внимание, файл 'Archive_Journex-KUZ.mes' будет изменен! Продолжить процедуру "
    "синхронизации событий?";

TEST_F(SyncThroughWindow, AFirstArchiveThenAGrowingOneAsTheCommandLineWritesThem) {
  const fs::path archive_dir = dir / "archive";
  const fs::path first_file = Piece(archive_dir / "first.mes", 1, 150);
  const fs::path journal1 = Piece(dir / "j1.mes", 100, 300);
  OpenJournal(journal1);
  log.clear();
  // One answer is for the opening question and one for the confirmation. The pieces overlap, so no
  // question about a gap comes between them.
  dialogs->answers = {true, true};
  dialogs->files.push_back(first_file);
  Click("SaveSyncBut");
  EXPECT_EQ(log, (std::vector<std::string>{kChooseQuestion, "file: Указать файл с событиями",
                                           kConfirmQuestion,
                                           "status: Синхронизация завершена. Данные записаны в "
                                           "файл Archive_Journex-KUZ."}));
  const FileDialogRequest& request = dialogs->file_dialogs.back();
  EXPECT_EQ(request.proposed_name, "");
  EXPECT_FALSE(request.confirm_overwrite);
  const auto [cli_archive, cli_report] = CliArchive(journal1, first_file, "first");
  EXPECT_EQ(FileText(archive_dir / kArchive), cli_archive);
  EXPECT_EQ(FileText(archive_dir / "Archive_Journex-KUZ.doc"), cli_report);
  // Events 1 to 150 and 100 to 300 share 100 to 150, which are written once: 300 events and the
  // count line.
  EXPECT_EQ(ReadLines(archive_dir / kArchive).size(), 301u);
  // The journal and its flag are left as they were.
  EXPECT_FALSE(window().session().state.journal_saved);
  EXPECT_EQ(window().session().journal.RowCount(), 202);

  // The next journal makes the archive grow.
  const fs::path journal2 = Piece(dir / "j2.mes", 250, 450);
  OpenJournal(journal2);
  // The window is about to overwrite this archive in place, so its old contents are kept for the
  // command line to start from.
  const std::string before = FileText(archive_dir / kArchive);
  const fs::path copy = dir / "archive-before.mes";
  std::ofstream(copy, std::ios::binary) << before;
  dialogs->answers = {true, true};
  dialogs->files.push_back(archive_dir / kArchive);
  Click("SaveSyncBut");
  // Events 1 to 300 joined with 250 to 450 give 450 events and the count line.
  EXPECT_EQ(ReadLines(archive_dir / kArchive).size(), 451u);
  const auto [grown, grown_report] = CliArchive(journal2, copy, "grown");
  EXPECT_EQ(FileText(archive_dir / kArchive), grown);
}

TEST_F(SyncThroughWindow, AGapAnsweredYesPutsTheMarkerLineBetween) {
  const fs::path file = Piece(dir / "a" / "old.mes", 1, 100);
  const fs::path journal = Piece(dir / "j.mes", 200, 300);
  OpenJournal(journal);
  log.clear();
  // Events 1 to 100 and 200 to 300 share nothing, so a third question, about the gap, comes
  // between the usual two.
  dialogs->answers = {true, true, true};
  dialogs->files.push_back(file);
  Click("SaveSyncBut");
  ASSERT_EQ(Logged("ask").size(), 3u);
  EXPECT_EQ("ask: " + Logged("ask")[1],
            "ask: Внимание! Синхронизируемые пакеты событий не имеют общей границы. События будут "
            "синхронизированы с временным разрывом. Продожить?");
  const Lines archive = ReadLines(dir / "a" / kArchive);
  // 100 old events, the marker and 101 new ones make 202, and the count line makes 203. The marker
  // is at index 101, right after the old events.
  ASSERT_EQ(archive.size(), 203u);
  EXPECT_EQ(archive[0], "202");
  EXPECT_EQ(archive[101].substr(0, 6), " R!!!R");
  const auto [cli_archive, cli_report] = CliArchive(journal, file, "gap");
  EXPECT_EQ(FileText(dir / "a" / kArchive), cli_archive);
}

TEST_F(SyncThroughWindow, RefusalsAndNoAnswersWriteNothing) {
  const fs::path journal = Piece(dir / "j.mes", 1, 50);
  OpenJournal(journal);

  // The journal against itself: a refusal with its message.
  log.clear();
  // One answer is enough, since the refusal comes before the confirmation is asked.
  dialogs->answers = {true};
  dialogs->files.push_back(journal);
  Click("SaveSyncBut");
  EXPECT_EQ(log.back(),
            "message: Архивный файл не обновлен, т.к. все события из указанного файла содержатся "
            "на вкладке 'Содержимое журнала'.");
  EXPECT_FALSE(fs::exists(dir / kArchive));

  // No at the confirmation.
  const fs::path file = Piece(dir / "f" / "old.mes", 1, 30);
  // Events 20 to 80 overlap the file's 1 to 30, so the second answer, No, goes to the confirmation
  // and not to a question about a gap.
  OpenJournal(Piece(dir / "j2.mes", 20, 80));
  log.clear();
  dialogs->answers = {true, false};
  dialogs->files.push_back(file);
  Click("SaveSyncBut");
  EXPECT_EQ(log.back(), kConfirmQuestion);
  EXPECT_FALSE(fs::exists(dir / "f" / kArchive));

  // A cancelled file dialog ends silently.
  log.clear();
  dialogs->answers = {true};
  dialogs->files.push_back(std::nullopt);
  Click("SaveSyncBut");
  // The two entries are the opening question and the file dialog; nothing follows them.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(SyncThroughWindow, NoAtTheFirstQuestionShowsTheSettingsDialog) {
  OpenJournal(Piece(dir / "j.mes", 1, 50));
  log.clear();
  dialogs->answers = {false};
  std::string shown;
  // The handler must be set before the trigger, because the modal dialog opens and closes while
  // trigger() is still running.
  WhenModalShown([&](QWidget* modal) { shown = Utf8(modal->objectName()); });
  Find<QAction>("SaveSync")->trigger();
  EXPECT_EQ(shown, "ArchiveSetForm");
  EXPECT_EQ(log, std::vector<std::string>{kChooseQuestion});
}

}  // namespace
}  // namespace journex::app::test
