// history-scroll BOOK SITE [STOPS]: a site's history window, offscreen,
// opened from the site book and its grid drawn; then the last row drawn;
// then, from the top again, the grid's scroll bar dragged to the last row,
// drawn at STOPS evenly spaced positions (200 by default). Prints the
// times, how many pages of rows the window holds at the end and the peak
// memory, in the form window-scroll prints for Open of a journal file, so
// that the two can stand side by side (bench/history_window.sh).
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/platform.hpp"
#include "grid_scroll.hpp"
#include "history_model.hpp"
#include "history_window.hpp"
#include "main_window.hpp"
#include "site_book_place.hpp"

namespace {

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: history-scroll BOOK SITE [STOPS]\n");
    return 2;
  }
  const int stops = argc == 4 ? std::atoi(argv[3]) : 200;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  // The program's main window is up when a history is opened, as it is
  // when Open runs in window-scroll.
  journex::app::MainWindowOptions main_options;
  main_options.list_machine_ports = false;
  main_options.site_book = journex::PathFromUtf8(argv[1]);
  journex::app::MainWindow main_window({1, 1, 2024}, main_options);
  main_window.resize(1024, 700);
  main_window.show();
  QApplication::processEvents();

  const Clock::time_point start = Clock::now();
  std::unique_ptr<journex::SiteBook> book =
      journex::app::OpenBookFile(journex::PathFromUtf8(argv[1]));
  journex::app::HistoryWindow::Options options{.today = {2024, 1, 1},
                                               .clock = {},
                                               .panel = journex::FilterPanel(1, 1, 2024),
                                               .archive_days = 366,
                                               .report_as_doc = true};
  const double book_ms = MillisecondsSince(start);
  auto* window =
      new journex::app::HistoryWindow(*book, {argv[2]}, options, nullptr, &main_window);
  const double window_ms = MillisecondsSince(start) - book_ms;
  window->resize(1024, 700);
  window->show();
  QApplication::processEvents();
  QTableView* grid = window->View();
  grid->viewport()->repaint();
  const double opened_ms = MillisecondsSince(start);

  const GridScroll scroll = ScrollThrough(grid, stops, start);
  const int pages = window->Model()->PagesHeld();
  delete window;

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "rows %d: open and first draw %.1f ms, last row drawn %.1f ms later (%.1f ms in all); "
      "a drag drawn at %d stops %.1f ms (%.2f ms a stop); pages held %d; peak %.1f MB%s; "
      "of the first draw: the book opened in %.1f ms, the window made in %.1f ms\n",
      scroll.rows, opened_ms, scroll.jumped_ms, scroll.open_and_end_ms, stops, scroll.dragged_ms,
      scroll.dragged_ms / stops, pages, static_cast<double>(usage.ru_maxrss) / 1024,
      scroll.at_end ? "" : "; NOT AT THE END", book_ms, window_ms);
  return scroll.at_end ? 0 : 1;
}
