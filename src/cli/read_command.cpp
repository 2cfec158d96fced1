// journex-cli read --port DEVICE [--speed 1200|4800] -o OUT.mes [--txt|--doc]
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "cli_support.hpp"
#include "files/save_open.hpp"
#include "files/report.hpp"
#include "journal/decoder.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"
#include "base/platform.hpp"
#include "link/port_name.hpp"
#include "link/read_panel.hpp"
#include "link/transfer_steps.hpp"

namespace journex::cli {

namespace {

struct ReadOptions {
  std::string port;
  int speed = 1200;
  std::string output;
  bool txt = false;
  bool doc = false;
};

std::atomic<bool> interrupted{false};

// The progress bar, drawn on standard error when that is a terminal.
class ProgressBar {
 public:
  ProgressBar() : shown_(IsTerminal(stderr)) {}
  ~ProgressBar() { Clear(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Show(int percent) {
    if (!shown_)
      return;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
  }
  // Takes the bar off its line, so that a text can be printed there.
  void Clear() {
    if (!drawn_)
      return;
    std::fprintf(stderr, "\r%*s\r", 48, "");
    std::fflush(stderr);
    drawn_ = false;
  }

 private:
  bool shown_;
  bool drawn_ = false;
};

// Decodes the received image and saves the journal as Save all does.
int DecodeAndSave(const JournalImage& image, const ReadOptions& options) {
  JournalTable table;
  const int code = DecodeForCommand(image, table);
  if (IsJournalEmpty(table)) {
    Say(NoEventsToSaveMessage());
    return kExitRefused;
  }
  const bool as_doc = !options.txt;
  Say(WrittenToStatus(
      SaveTableWithReport(table, PathFromUtf8(options.output), SaveAllReportStyle(), as_doc)));
  return code;
}

int RunRead(const ReadOptions& options) {
  ProgressBar bar;
  std::string last_status;
  auto status = [&](const std::string& text) {
    // The status bar of a window shows one text; a repeated one adds nothing here.
    if (text == last_status)
      return;
    bar.Clear();
    Say(text);
    last_status = text;
  };
  auto perform = [&](const TransferAction& action) {
    switch (action.step) {
      case TransferStep::kShowProgress:
        if (action.value == 0)
          bar.Clear();
        else
          bar.Show(action.value);
        break;
      case TransferStep::kStatus:
        status(action.text);
        break;
      case TransferStep::kMessageBox:
        bar.Clear();
        Say(action.text);
        break;
      case TransferStep::kWait:
        std::this_thread::sleep_for(std::chrono::milliseconds(action.value));
        break;
      default:  // window states; the port is closed by the transfer itself
        break;
    }
  };

  const PortSettings settings{.device = PanelDevicePath(options.port), .baud = options.speed};
  auto image = std::make_unique<JournalImage>();
  image->fill(0);
  TransferResult result;
  {
    // Ctrl-C (and a termination request) cancel the transfer meanwhile.
    interrupted.store(false);
    InterruptCatcher interrupt_cancels(interrupted);
    for (const TransferAction& action : TransferStartActions())
      perform(action);
    bar.Show(0);
    result = ReadJournalFromPanel(settings, *image,
                                  {.cancelled = [] { return interrupted.load(); },
                                   .progress = [&bar](int percent) { bar.Show(percent); }});
  }
  if (result.outcome == TransferOutcome::kCancelled) {
    bar.Clear();
    Say(CancelledStatus());
    return kExitRefused;
  }
  int code = result.outcome == TransferOutcome::kComplete ? kExitOk : kExitRefused;
  for (const TransferAction& action : TransferFinishActions(result)) {
    if (action.step != TransferStep::kDecode) {
      perform(action);
      continue;
    }
    const int saved = DecodeAndSave(*image, options);
    if (saved != kExitOk)
      code = saved;
  }
  return code;
}

}  // namespace

void AddReadCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ReadOptions>();
  CLI::App* cmd = app.add_subcommand(
      "read",
      "Read the journal from the panel over a serial port, then save it as Save all does "
      "(the journal file and its report beside it)");
  cmd->add_option("--port", options->port,
                  "Serial port: \"com N\", or a device path (/dev/ttyUSB0, a pseudo-terminal, ...)")
      ->required();
  cmd->add_option("--speed", options->speed, "Line speed in baud")
      ->check(CLI::IsMember({1200, 4800}));
  cmd->add_option("-o,--output", options->output, "Journal file to write (*.mes)")->required();
  auto* txt = cmd->add_flag("--txt", options->txt, "Give the report the extension .txt");
  auto* doc = cmd->add_flag("--doc", options->doc, "Give the report the extension .doc (default)");
  txt->excludes(doc);
  cmd->callback([options, &exit_code] { exit_code = RunRead(*options); });
}

}  // namespace journex::cli
