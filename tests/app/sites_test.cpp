// The site book in the window, driven as a screen reader's user drives it
// (through the accessibility layer): the sites window, reads from the
// simulated panel into a site, a refused journal, the history windows,
// the search across sites, the archive on demand and the import.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <set>

#include "accessible_faces.hpp"
#include "archive/sync_texts.hpp"
#include "commands/site_commands.hpp"
#include "files/journal_file.hpp"
#include "history_model.hpp"
#include "history_window.hpp"
#include "journal/decoder.hpp"
#include "qt_text.hpp"
#include "sites_window.hpp"
#include "statistics_window.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::SimulatorOnPty;

// Every control of a window a user can reach: its name as read aloud.
void ExpectEveryControlNamed(QWidget* window) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) ||
        qobject_cast<QAbstractButton*>(widget->parentWidget()) != nullptr ||
        widget->objectName().startsWith(QStringLiteral("qt_")))
      continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(Name(face).trimmed().isEmpty())
        << Utf8(window->objectName()) << ": " << widget->metaObject()->className() << " "
        << Utf8(widget->objectName());
  }
}

class Sites : public WindowTest {
 protected:
  SiteBook& Book() { return *window().Book(true); }
  SitesWindow* OpenSites() {
    Find<QAction>("SitesItem")->trigger();
    Settle();
    return window().Sites();
  }
  void Press(QWidget* root, const char* name) {
    QAccessibleInterface* face =
        FindFace(QAccessible::queryAccessibleInterface(root), QAccessible::Button,
                 QString::fromUtf8(name));
    ASSERT_NE(face, nullptr) << name;
    ASSERT_FALSE(face->state().disabled) << name;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(150);
  }
  // A site that is read from `device`.
  void AddSite(const std::string& name, const std::string& device) {
    Book().AddSite({.name = name, .address = "", .contact = "", .note = "", .port = device,
                    .speed = 1200});
    window().FillSiteList();
  }
  // A simulated panel in a folder of its own.
  SimulatorOnPty Panel(int events) {
    SimulatorOnPty sim = journex::test::StartSimulatorOnPty(
        O340_SIM, sim_dirs.emplace_back(),
        {"--baud", "115200", "--events", std::to_string(events), "--ring-start", "0", "--seed",
         "3"});
    EXPECT_FALSE(sim.device.empty());
    return sim;
  }
  void Read() {
    Click("ReadButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 30000));
    Settle();
  }
  std::vector<std::string> History(const std::string& site) {
    std::vector<std::string> lines;
    const Site found = *Book().FindSite(site);
    Book().StreamLines(found.id, [&](const HistoryLine& line) { lines.push_back(line.line); });
    return lines;
  }
  std::deque<journex::test::TempDir> sim_dirs;
  // The journal table's event lines.
  std::vector<std::string> JournalLines() {
    std::vector<std::string> lines;
    const JournalTable& journal = window().session().journal;
    for (int r = 1; r < journal.RowCount(); ++r)
      lines.emplace_back(journal.EventLine(r));
    return lines;
  }
};

TEST_F(Sites, TheSitesWindowAddsSearchesChangesAndRemovesSitesThroughTheAccessibilityLayer) {
  SitesWindow* sites = OpenSites();
  ASSERT_NE(sites, nullptr);
  ExpectEveryControlNamed(sites);
  // The keyboard starts in the search field and goes on to the list.
  EXPECT_EQ(QApplication::focusWidget(), sites->findChild<QLineEdit*>("SiteSearch"));
  QWidget* next = sites->findChild<QLineEdit*>("SiteSearch")->nextInFocusChain();
  while (next != nullptr && !(next->focusPolicy() & Qt::TabFocus))
    next = next->nextInFocusChain();
  EXPECT_EQ(next, sites->findChild<QWidget*>("SiteList"));

  std::deque<SiteFields> typed = {
      {.name = "Склад №2", .address = "ул. Заводская, 14", .contact = "Петров", .note = "",
       .port = "com 3", .speed = 4800},
      {.name = "Магазин \"Север\"", .address = "пр. Ленина, 3", .contact = "", .note = "",
       .port = "", .speed = 0},
      {.name = "Склад №2", .address = "", .contact = "", .note = "", .port = "", .speed = 0}};
  sites->SetEditor([&](SiteFields& fields) {
    fields = typed.front();
    typed.pop_front();
    return true;
  });
  for (int i = 0; i < 3; ++i)
    Press(sites, "Добавить");
  // The third name is taken: told, nothing added.
  ASSERT_EQ(Logged("error").size(), 1u);
  auto* list = sites->findChild<QTableWidget*>("SiteList");
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(Utf8(list->item(0, SitesWindow::kName)->text()), "Магазин \"Север\"");
  EXPECT_EQ(Utf8(list->item(1, SitesWindow::kAddress)->text()), "ул. Заводская, 14");
  EXPECT_EQ(Utf8(list->item(1, SitesWindow::kEvents)->text()), "0");
  // The site list of the main window follows.
  auto* choice = Find<QComboBox>("SiteChoice");
  ASSERT_EQ(choice->count(), 3);
  EXPECT_EQ(Utf8(choice->itemText(2)), "Склад №2");
  // Choosing a site sets its port and speed.
  window().ChooseSite("Склад №2");
  EXPECT_EQ(Utf8(Find<QComboBox>("PortNumber")->currentText()), "com 3");
  EXPECT_EQ(Find<QComboBox>("Speed")->currentIndex(), 1);

  // The search field: by any part of the name, address, contact or note.
  // Typed as a user types it (Cyrillic letters reach the field as text).
  sites->findChild<QLineEdit*>("SiteSearch")->insert(QString::fromUtf8("заводская"));
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(sites->CurrentSite(), "Склад №2");

  // Changing: every field at once.
  sites->SetEditor([](SiteFields& fields) {
    fields.name = "Склад №3";
    fields.note = "ключ у охраны";
    return true;
  });
  Press(sites, "Изменить");
  EXPECT_EQ(Book().FindSite("Склад №3")->fields.note, "ключ у охраны");
  EXPECT_EQ(Book().FindSite("Склад №3")->fields.port, "com 3");

  // Removing asks, naming what goes with the site; No keeps it.
  dialogs->answers = {false, true};
  Press(sites, "Удалить");
  EXPECT_TRUE(Book().FindSite("Склад №3"));
  Press(sites, "Удалить");
  EXPECT_FALSE(Book().FindSite("Склад №3"));
  EXPECT_EQ(Logged("ask"), std::vector<std::string>(
                               2, ToUtf8(RemoveSiteQuestion("Склад №3", 0, 0))));
  EXPECT_EQ(Find<QComboBox>("SiteChoice")->count(), 2);

  // Enter on a site opens its history; the keyboard alone gets there.
  sites->findChild<QLineEdit*>("SiteSearch")->clear();
  auto* site_list = sites->findChild<QTableWidget*>("SiteList");
  site_list->setFocus();
  site_list->setCurrentCell(0, 0);
  QTest::keyClick(site_list, Qt::Key_Return);
  Settle();
  ASSERT_EQ(window().Histories().size(), 1u);
  EXPECT_EQ(Utf8(window().Histories().front()->windowTitle()),
            "История объекта 'Магазин \"Север\"'");
}

// "База объектов...": another book is used from then on, and the windows
// of the one before close.
TEST_F(Sites, AnotherBookIsOpenedOrMade) {
  Book().AddSite({.name = "В первой", .address = "", .contact = "", .note = "", .port = "",
                  .speed = 0});
  window().FillSiteList();
  ASSERT_NE(OpenSites(), nullptr);
  const fs::path second = dir.path() / "вторая база.db";
  dialogs->files.push_back(second);
  WhenModalShown([this, second](QWidget* modal) {
    EXPECT_EQ(Utf8(modal->windowTitle()), "База объектов");
    auto* file = modal->findChild<QLabel*>("SiteBookFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Utf8(file->text()), (settings_dir.path() / "sites.db").string());
    ExpectEveryControlNamed(modal);
    modal->findChild<QPushButton*>("NewSiteBook")->click();
  });
  Find<QAction>("SiteBookItem")->trigger();
  Settle();
  EXPECT_EQ(window().BookPath(), second);
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(window().Sites(), nullptr);
  EXPECT_EQ(Find<QComboBox>("SiteChoice")->count(), 1);
  // A file that is not a site book is refused, and the book stays.
  {
    std::ofstream out(dir / "not a book.db", std::ios::binary);
    out << "not a book at all";
  }
  dialogs->files.push_back(dir / "not a book.db");
  WhenModalShown([](QWidget* modal) {
    modal->findChild<QPushButton*>("OpenSiteBook")->click();
  });
  Find<QAction>("SiteBookItem")->trigger();
  Settle();
  EXPECT_EQ(window().BookPath(), second);
  EXPECT_EQ(Logged("error").size(), 1u);
  EXPECT_EQ(journex::test::FileText(dir / "not a book.db"), "not a book at all");
}

// A read into a site, a second read once the panel holds 20 more events,
// and a third of the same journal, which is refused: the history grows by
// exactly the new events, the refused journal changes nothing, and every
// journal is kept as a read.
TEST_F(Sites, ReadsGoIntoTheChosenSiteAndTheStatusSaysWhatIsNew) {
  SimulatorOnPty first = Panel(40);
  AddSite("Объект №1", first.device);
  window().ChooseSite("Объект №1");
  EXPECT_EQ(Find<QComboBox>("PortNumber")->currentText().toStdString(), first.device);
  Read();
  const std::vector<std::string> journal40 = JournalLines();
  ASSERT_EQ(journal40.size(), 40u);
  EXPECT_EQ(History("Объект №1"), journal40);
  const SiteReadNews news1 = window().LastSiteRead();
  EXPECT_EQ(news1.new_count, 40);
  EXPECT_EQ(news1.alarms + news1.faults + news1.others, 40);
  EXPECT_EQ(Utf8(window().StatusText()),
            "'Объект №1': 40 событий, новых 40 (тревог и пожаров " +
                std::to_string(news1.alarms) + ", неисправностей " + std::to_string(news1.faults) +
                ", прочих " + std::to_string(news1.others) + ").");
  EXPECT_TRUE(Find("NewEvents")->isVisible());

  // A journal file with an event older than the history, imported: the
  // history now starts with it, so that the panel's next journal (which
  // does not have it) does not hold the whole history.
  const std::string older = Ru("07.04.13R10:00:00RВзятRраздел №1 Rпо коду №1RR");
  std::string file_text = "6\r\n" + older + "\r\n";
  for (std::size_t i = 0; i < 5; ++i)
    file_text += journal40[i] + "\r\n";
  {
    std::ofstream out(dir / "older.mes", std::ios::binary);
    out << file_text;
  }
  dialogs->file_sets.push_back({dir / "older.mes"});
  dialogs->answers = {true};  // the confirmation of the synchronisation
  Find<QAction>("ImportSite")->trigger();
  Settle();
  std::vector<std::string> expected = {older};
  expected.insert(expected.end(), journal40.begin(), journal40.end());
  ASSERT_EQ(History("Объект №1"), expected);
  EXPECT_EQ(Logged("message").back(),
            "Импорт в объект 'Объект №1': файлов 1, присоединено 1, не присоединено 0.\n"
            "older.mes: присоединен");

  // The panel now holds 20 more.
  SimulatorOnPty second = Panel(60);
  Book().ChangeSite(Book().FindSite("Объект №1")->id,
                    {.name = "Объект №1", .address = "", .contact = "", .note = "",
                     .port = second.device, .speed = 1200});
  window().ChooseSite("Объект №1");
  dialogs->answers = {true};  // the confirmation of the synchronisation
  Read();

  const std::vector<std::string> journal60 = JournalLines();
  ASSERT_EQ(journal60.size(), 60u);
  expected = {older};
  expected.insert(expected.end(), journal60.begin(), journal60.end());
  EXPECT_EQ(History("Объект №1"), expected);
  EXPECT_EQ(Logged("ask"), std::vector<std::string>(2, ToUtf8(ArchiveChangeQuestion())));
  const SiteReadNews news2 = window().LastSiteRead();
  EXPECT_EQ(news2.events, 61);
  EXPECT_EQ(news2.new_count, 20);
  EXPECT_EQ(news2.first_new, Book().Span(news2.id).first + 41);

  // The new events one click away: the site's history with them selected.
  Click("NewEvents");
  ASSERT_EQ(window().Histories().size(), 1u);
  HistoryWindow* history = window().Histories().front();
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->Model()->Rows(), 61);
  EXPECT_EQ(history->View()->currentIndex().row(), 41);
  EXPECT_EQ(history->View()->selectionModel()->selectedRows().size(), 20);
  ExpectEveryControlNamed(history);

  // The same journal again: refused with its message; the history is as
  // it was, the journal kept as a read.
  SimulatorOnPty third = Panel(60);
  Book().ChangeSite(Book().FindSite("Объект №1")->id,
                    {.name = "Объект №1", .address = "", .contact = "", .note = "",
                     .port = third.device, .speed = 1200});
  window().ChooseSite("Объект №1");
  const std::size_t messages = Logged("message").size();
  Read();
  EXPECT_EQ(History("Объект №1"), expected);
  const std::vector<StoredRead> reads = Book().Reads(Book().FindSite("Объект №1")->id);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].outcome, ReadOutcome::kFirstHistory);
  EXPECT_EQ(reads[1].outcome, ReadOutcome::kJoined);
  EXPECT_EQ(reads[1].source, "older.mes");
  EXPECT_EQ(reads[2].outcome, ReadOutcome::kJoined);
  EXPECT_EQ(reads[3].outcome, ReadOutcome::kRefused);
  EXPECT_EQ(reads[3].source, kPanelSource);
  EXPECT_FALSE(reads[3].message.empty());
  // The read's message box, then the refusal's.
  ASSERT_EQ(Logged("message").size(), messages + 2);
  EXPECT_EQ(Logged("message").back(), ToUtf8(reads[3].message));
  EXPECT_FALSE(Find("NewEvents")->isVisible());
}

TEST_F(Sites, WithoutASiteAReadChangesNoBook) {
  SimulatorOnPty panel = Panel(10);
  Start({panel.device});
  Read();
  EXPECT_EQ(JournalLines().size(), 10u);
  EXPECT_FALSE(fs::exists(window().BookPath()));
  EXPECT_EQ(Find<QComboBox>("SiteChoice")->count(), 1);
}

// Two sites in one book, the history of both with the site column, a
// search across both through the history window's filter tab, the
// statistics by site, and the archive written as journex-cli writes it.
TEST_F(Sites, HistoriesSearchesAndTheArchiveOfASite) {
  // Journals as files, imported: oldest first whatever the order given.
  JournalTable table;
  std::vector<fs::path> files;
  for (const auto& [events, seed] : {std::pair{60, "3"}, std::pair{40, "3"}, std::pair{25, "8"}}) {
    const journex::test::TempDir& sim_dir = sim_dirs.emplace_back();
    SimulatorOnPty sim = journex::test::StartSimulatorOnPty(
        O340_SIM, sim_dir,
        {"--baud", "115200", "--events", std::to_string(events), "--ring-start", "0", "--seed",
         seed, "--silent", "--give-up-s", "0", "--linger-ms", "0"});
    (void)sim;
    const fs::path sent = sim_dir / "sent.bin";
    ASSERT_TRUE(journex::test::WaitFor([&] {
      std::error_code ec;
      return fs::file_size(sent, ec) >= kImageSize;
    }));
    const std::string data = journex::test::FileText(sent);
    JournalImage image{};
    std::copy_n(data.begin(), std::min(data.size(), image.size()), image.begin());
    JournalTable decoded = MakeStartupJournalTable();
    ClearJournalTable(decoded);
    DecodeJournal(image, decoded);
    files.push_back(dir / ("journal-" + std::to_string(events) + "-" + seed + ".mes"));
    WriteJournalFile(files.back(), decoded);
  }
  // An older journal: an event before the others, then the first five.
  const std::string older = Ru("07.04.13R10:00:00RВзятRраздел №1 Rпо коду №1RR");
  {
    std::string text = "6\r\n" + older + "\r\n";
    const std::string journal = journex::test::FileText(files[0]);
    const Lines lines = SplitLines(journal);
    for (std::size_t i = 1; i <= 5; ++i)
      text += std::string(lines[i]) + "\r\n";
    std::ofstream out(dir / "older.mes", std::ios::binary);
    out << text;
  }
  AddSite("Север", "");
  AddSite("Юг", "");
  window().ChooseSite("Север");
  // Taken oldest first whatever the order given.
  dialogs->file_sets.push_back({files[0], dir / "older.mes"});
  dialogs->answers = {true};
  Find<QAction>("ImportSite")->trigger();
  Settle();
  EXPECT_EQ(History("Север").size(), 61u);
  // The journal tab is left as it was.
  EXPECT_TRUE(IsJournalEmpty(window().session().journal));
  EXPECT_EQ(History("Север").front(), older);
  const std::vector<std::string> messages = Logged("message");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(),
            "Импорт в объект 'Север': файлов 2, присоединено 2, не присоединено 0.\n"
            "older.mes: начало истории\njournal-60-3.mes: присоединен");
  window().ChooseSite("Юг");
  dialogs->file_sets.push_back({files[2]});
  Find<QAction>("ImportSite")->trigger();
  EXPECT_EQ(History("Юг").size(), 25u);

  // Every site: 85 rows, the site column after the others.
  HistoryWindow* all = window().OpenHistory({});
  ASSERT_NE(all, nullptr);
  HistoryModel* model = all->Model();
  EXPECT_EQ(model->Rows(), 86);
  ASSERT_EQ(model->columnCount(), kColumns + 1);
  EXPECT_EQ(Utf8(model->index(0, HistoryModel::kSiteColumn).data().toString()), "Север");
  EXPECT_EQ(Utf8(model->index(85, HistoryModel::kSiteColumn).data().toString()), "Юг");
  EXPECT_EQ(app::ToCp1251(model->index(0, kDateColumn).data().toString()) + "R",
            History("Север")[0].substr(0, 9));
  ExpectEveryControlNamed(all);

  // A search across both: alarms only, as the filter tab chooses them.
  all->findChild<QTabWidget*>("HistoryTabs")->setCurrentIndex(1);
  auto* filters = all->findChild<QWidget*>("HistoryFilters");
  ASSERT_NE(filters, nullptr);
  for (const char* box : {"ByEvent", "Alarm"}) {
    auto* check = filters->findChild<QAbstractButton*>(QString::fromLatin1(box));
    ASSERT_NE(check, nullptr) << box;
    check->click();
  }
  all->RunSearch();
  ASSERT_TRUE(model->ShowsFound());
  // Fewer rows than the histories hold, from both sites, each a line of
  // its site's history.
  EXPECT_GT(model->Rows(), 0);
  EXPECT_LT(model->Rows(), 86);
  std::set<std::string> sites_found;
  for (long long r = 0; r < model->Rows(); ++r) {
    const int row = static_cast<int>(r);
    const std::string site = Utf8(model->index(row, HistoryModel::kSiteColumn).data().toString());
    sites_found.insert(site);
    std::string line;
    for (int c = kDateColumn; c <= kSourceColumn; ++c)
      line += app::ToCp1251(model->index(row, c).data().toString()) + "R";
    const std::vector<std::string> history = History(site);
    EXPECT_NE(std::find(history.begin(), history.end(), line), history.end()) << row;
  }
  EXPECT_EQ(sites_found, (std::set<std::string>{"Север", "Юг"}));

  // The statistics by site count the rows shown.
  StatisticsWindow* statistics = all->ShowStatistics();
  ASSERT_NE(statistics, nullptr);
  auto* view = statistics->findChild<QComboBox*>("StatisticsView");
  ASSERT_EQ(view->count(), 3);
  EXPECT_EQ(Utf8(view->itemText(2)), "по объектам");
  statistics->close();

  // The whole history again, exported as CSV with the site column: as
  // journex-cli writes every site's history.
  Press(all, "Вся история");
  EXPECT_FALSE(model->ShowsFound());
  EXPECT_EQ(model->Rows(), 86);
  dialogs->files.push_back(dir / "из окна.csv");
  Press(all, "Экспорт в CSV");
  const auto history_run = journex::test::RunProgram(
      JOURNEX_CLI, {"history", "-o", (dir / "cli.csv").string(), "--db",
                    window().BookPath().string()});
  ASSERT_EQ(history_run.status, 0) << history_run.output;
  const std::string csv = journex::test::FileText(dir / "из окна.csv");
  EXPECT_EQ(csv, journex::test::FileText(dir / "cli.csv"));
  EXPECT_EQ(csv.substr(0, 3 + std::string("Объект;").size()), "\xEF\xBB\xBFОбъект;");

  // The archive of one site, as journex-cli writes it.
  HistoryWindow* north = window().OpenHistory({"Север"});
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->Model()->columnCount(), kColumns);
  const fs::path window_dir = dir / "из окна";
  const fs::path cli_dir = dir / "cli";
  fs::create_directories(window_dir);
  fs::create_directories(cli_dir);
  dialogs->files.push_back(window_dir / "Archive_Journex-KUZ.mes");
  Press(north, "Выгрузить архив");
  const auto run = journex::test::RunProgram(
      JOURNEX_CLI, {"site", "export", "Север", "-o", cli_dir.string(), "--db",
                    window().BookPath().string()});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"Archive_Journex-KUZ.mes", "Archive_Journex-KUZ.doc"})
    EXPECT_EQ(journex::test::FileText(window_dir / name), journex::test::FileText(cli_dir / name))
        << name;
}

// The window of every site keeps up with the book: a site added in the
// sites window while it is open is shown, and the statistics by site give
// every site its bar, one without events too.
TEST_F(Sites, TheWindowOfEverySiteTakesNewSitesAndCountsEmptyOnes) {
  AddSite("Север", "");
  {
    std::string text = "2\r\n";
    for (const char* time : {"10:00:00", "11:00:00"})
      text += Ru("07.04.13R") + time + Ru("RТревогаRраздел №1 Rпо коду №1RR") + "\r\n";
    std::ofstream out(dir / "север.mes", std::ios::binary);
    out << text;
  }
  window().ChooseSite("Север");
  dialogs->file_sets.push_back({dir / "север.mes"});
  dialogs->answers = {true};
  Find<QAction>("ImportSite")->trigger();
  Settle();
  HistoryWindow* all = window().OpenHistory({});
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Model()->Rows(), 2);
  EXPECT_EQ(all->Model()->columnCount(), kColumns);  // one site: no site column

  SitesWindow* sites = OpenSites();
  ASSERT_NE(sites, nullptr);
  sites->SetEditor([](SiteFields& fields) {
    fields.name = "Пустой";
    return true;
  });
  sites->AddSite();
  Settle();
  EXPECT_EQ(all->Model()->columnCount(), kColumns + 1);
  EXPECT_EQ(Utf8(all->StatusText()), "Событий в истории: 2");
  // The search across every site reaches the new one (no events: no rows).
  all->RunSearch();
  EXPECT_EQ(all->Model()->Rows(), 2);

  StatisticsWindow* statistics = all->ShowStatistics();
  ASSERT_NE(statistics, nullptr);
  auto* view = statistics->findChild<QComboBox*>("StatisticsView");
  view->setCurrentIndex(StatisticsWindow::kBySite);
  Settle();
  std::vector<std::string> bars;
  for (const auto& bar : statistics->Chart()->Bars())
    bars.push_back(Utf8(bar.label));
  EXPECT_EQ(bars, (std::vector<std::string>{"Пустой", "Север"}));
  statistics->close();
}

}  // namespace
}  // namespace journex::app::test
