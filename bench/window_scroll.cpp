// window-scroll FILE [STOPS]: the desktop program's main window, offscreen,
// opens a journal file with its Open command and draws the journal grid,
// then goes to the last row and draws it; then, from the top again, drags
// the grid's scroll bar to the last row, drawing the grid at STOPS evenly
// spaced positions on the way (200 by default), as a user dragging the
// thumb down would see it. Prints the times and the peak memory;
// bench/large_archives.sh runs it for every size.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "qt_dialogs.hpp"
#include "base/text.hpp"
#include "grid_scroll.hpp"
#include "main_window.hpp"

namespace {

// Chooses the benchmark's file in the Open dialog; any other box is
// reported, since none should appear.
class FileChooser final : public journex::Dialogs {
 public:
  explicit FileChooser(std::filesystem::path file) : file_(std::move(file)) {}
  void Message(const std::string& text) override { Report("message", text); }
  void Error(const std::string& text) override { Report("error", text); }
  bool Ask(const std::string& question) override {
    Report("question", question);
    return false;
  }
  std::optional<std::filesystem::path> ChooseFile(const journex::FileDialogRequest&) override {
    return file_;
  }
  void Status(const std::string&) override {}
  void Progress(int) override {}
  void Pause(int) override {}
  void ShowSettings() override { Report("settings dialog", {}); }

 private:
  static void Report(const char* what, const std::string& text) {
    std::fprintf(stderr, "window-scroll: unexpected %s: %s\n", what, journex::ToUtf8(text).c_str());
  }
  std::filesystem::path file_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: window-scroll FILE [STOPS]\n");
    return 2;
  }
  const int stops = argc == 3 ? std::atoi(argv[2]) : 200;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  FileChooser dialogs(argv[1]);
  journex::app::MainWindowOptions options;
  options.list_machine_ports = false;
  // A book of its own, never the user's: the benchmark opens files only.
  const std::filesystem::path book_dir =
      std::filesystem::temp_directory_path() / ("window-scroll-" + std::to_string(getpid()));
  options.site_book = book_dir / "sites.db";
  journex::app::MainWindow window({1, 1, 2024}, options, &dialogs);
  window.resize(1024, 700);
  window.show();
  QApplication::processEvents();
  auto* grid = window.findChild<QTableView*>(QStringLiteral("StringGrid1"));
  if (grid == nullptr) {
    std::fprintf(stderr, "window-scroll: no journal grid\n");
    return 1;
  }

  const Clock::time_point start = Clock::now();
  window.OpenJournal();
  QApplication::processEvents();
  grid->viewport()->repaint();
  const double opened_ms = MillisecondsSince(start);

  const GridScroll scroll = ScrollThrough(grid, stops, start);

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "rows %d: open and first draw %.1f ms, last row drawn %.1f ms later (%.1f ms in all); "
      "a drag drawn at %d stops %.1f ms (%.2f ms a stop); peak %.1f MB%s\n",
      scroll.rows, opened_ms, scroll.jumped_ms, scroll.open_and_end_ms, stops, scroll.dragged_ms,
      scroll.dragged_ms / stops, static_cast<double>(usage.ru_maxrss) / 1024,
      scroll.at_end ? "" : "; NOT AT THE END");
  return scroll.at_end ? 0 : 1;
}
