// journex-shots: drives the desktop program through a reading from the
// simulated panel, the filter tab, a search and its dialogs, and saves a
// picture of each as a person sees it. Run it under an X server with a
// window manager (scripts/screenshots.sh does that).
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "history_model.hpp"
#include "history_window.hpp"
#include "main_window.hpp"
#include "sites_window.hpp"
#include "statistics_window.hpp"
#include "translations.hpp"

namespace {

QString out_dir;

void Save(const QString& name, QWidget* window) {
  QApplication::processEvents();
  QTest::qWait(300);  // the window manager draws the frame
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect frame = window->frameGeometry();
  const QPixmap picture =
      screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const QString path = out_dir + QLatin1Char('/') + name;
  if (!picture.save(path))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else
    std::printf("%s\n", qPrintable(path));
}

// Saves the modal dialog that `open` shows, then closes it.
void SaveModal(const QString& name, const std::function<void()>& open) {
  bool saved = false;
  auto poll = std::make_unique<QTimer>();
  QObject::connect(poll.get(), &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || saved)
      return;
    saved = true;
    Save(name, modal);
    modal->close();
  });
  poll->start(100);
  open();
  poll->stop();
}

void Click(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (button == nullptr) {
    std::fprintf(stderr, "no control %s\n", name);
    return;
  }
  button->click();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  journex::app::InstallRussianQtTexts(application);  // as the program does
  if (argc < 3) {
    std::fprintf(stderr, "usage: journex-shots PANEL-DEVICE OUTPUT-FOLDER [SHOP-DEVICE STORE-DEVICE]\n");
    return 2;
  }
  out_dir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out_dir);

  journex::app::MainWindowOptions options;
  options.extra_ports = {argv[1]};
  options.list_machine_ports = false;
  // A site book of the pictures' own.
  const std::filesystem::path book_dir =
      std::filesystem::temp_directory_path() / ("journex-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(book_dir);
  options.site_book = book_dir / "sites.db";
  journex::app::MainWindow window(journex::LocalToday(), options);
  window.CreateDialogs(std::filesystem::temp_directory_path());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window))
    std::fprintf(stderr, "the window was not shown\n");
  QTest::qWait(500);

  // A reading from the simulated panel: the outcome's box, then the rows.
  SaveModal(QStringLiteral("message-box.png"), [&] {
    Click(&window, "ReadButton");
    if (!QTest::qWaitFor([&] { return !window.TransferRunning(); }, 120000))
      std::fprintf(stderr, "the reading did not end\n");
  });
  Save(QStringLiteral("journal-tab.png"), &window);
  // Save all's file dialog, in Russian.
  SaveModal(QStringLiteral("save-dialog.png"), [&] { window.SaveAll(); });

  // The filter tab with a few groups chosen.
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  tabs->setCurrentIndex(1);
  for (const char* name : {"ByZone", "ZoneAll", "ByEvent", "Alarm", "Fire"})
    Click(&window, name);
  Save(QStringLiteral("filter-tab.png"), &window);

  // The search and its report tab.
  Click(&window, "RunSearch");
  Save(QStringLiteral("report-tab.png"), &window);
  tabs->setCurrentIndex(0);

  // The file menu with the export commands.
  if (auto* file = window.findChild<QMenu*>(QStringLiteral("N2"))) {
    file->popup(window.mapToGlobal(QPoint(10, 30)));
    Save(QStringLiteral("file-menu.png"), file);
    file->close();
  }

  // The statistics of the journal read: events per day by kind.
  window.ShowStatistics();
  QTest::qWait(300);
  if (auto* statistics = window.findChild<QWidget*>(QStringLiteral("StatisticsWindow"))) {
    Save(QStringLiteral("statistics.png"), statistics);
    // By partition, chosen with the keyboard: the view list, one step down.
    if (auto* view = statistics->findChild<QComboBox*>(QStringLiteral("StatisticsView"))) {
      view->setFocus();
      QTest::keyClick(view, Qt::Key_Down);
      QTest::qWait(200);
      Save(QStringLiteral("statistics-partitions.png"), statistics);
    }
    statistics->close();
  }

  SaveModal(QStringLiteral("about.png"), [&] { window.ShowAbout(); });
  SaveModal(QStringLiteral("settings.png"), [&] { window.ShowSettingsDialog(); });

  // The site book: two sites, each read into from the panel, the sites
  // window, the summary of a read, every site's history and the
  // statistics by site.
  // Each site is read from a panel of its own (the devices after the
  // folder), when given.
  const char* shop_port = argc > 3 ? argv[3] : argv[1];
  const char* store_port = argc > 4 ? argv[4] : argv[1];
  if (journex::SiteBook* book = window.Book(true)) {
    book->AddSite({.name = "Склад №2", .address = "ул. Заводская, 14", .contact = "Петров, охрана",
                   .note = "", .port = store_port, .speed = 1200});
    book->AddSite({.name = "Магазин \"Север\"", .address = "пр. Ленина, 3",
                   .contact = "Сидорова", .note = "ключ у администратора", .port = shop_port,
                   .speed = 1200});
    book->AddSite({.name = "Школа №5", .address = "ул. Садовая, 21", .contact = "", .note = "",
                   .port = "", .speed = 0});
  }
  window.FillSiteList();
  for (const char* site : {"Магазин \"Север\"", "Склад №2"}) {
    window.ChooseSite(site);
    SaveModal(QStringLiteral("site-read-message.png"), [&] {
      Click(&window, "ReadButton");
      if (!QTest::qWaitFor([&] { return !window.TransferRunning(); }, 120000))
        std::fprintf(stderr, "the reading did not end\n");
    });
  }
  Save(QStringLiteral("site-read.png"), &window);
  window.ShowSites();
  if (auto* sites = window.Sites()) {
    sites->SelectSite("Склад №2");
    Save(QStringLiteral("sites-window.png"), sites);
  }
  if (auto* history = window.OpenHistory({})) {
    history->resize(history->sizeHint());
    Save(QStringLiteral("site-history.png"), history);
    if (auto* statistics = history->ShowStatistics()) {
      auto* view = statistics->findChild<QComboBox*>(QStringLiteral("StatisticsView"));
      if (view != nullptr)
        view->setCurrentIndex(journex::app::StatisticsWindow::kBySite);
      Save(QStringLiteral("site-statistics.png"), statistics);
      statistics->close();
    }
  }
  SaveModal(QStringLiteral("site-book.png"), [&] { window.ShowBookChoice(); });
  std::filesystem::remove_all(book_dir);
  return 0;
}
