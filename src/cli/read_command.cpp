// journex-cli read --port DEVICE [--speed 1200|4800] -o OUT.mes [--txt|--doc]
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <string>

#include "base/platform.hpp"
#include "cli_support.hpp"
#include "validators.hpp"
#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/read_panel.hpp"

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

// The transfer, then, as the window would after it, Save all to the output.
int RunRead(const ReadOptions& options) {
  CliSession cli;
  SettingsState settings_state;
  settings_state.report_as_doc = !options.txt;
  cli.session.settings = SettingsDialogModel(std::move(settings_state));
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  const PortSettings settings{.device = PanelDevicePath(options.port), .baud = options.speed};
  auto image = std::make_unique<JournalImage>();
  image->fill(0);
  cli.commands.StartRead();
  TransferResult result;
  {
    // Ctrl-C (and a termination request) cancel the transfer meanwhile.
    interrupted.store(false);
    InterruptCatcher interrupt_cancels(interrupted);
    result = ReadJournalFromPanel(
        settings, *image,
        {.cancelled = [] { return interrupted.load(); },
         .progress = [&cli](int percent) { cli.dialogs.Progress(percent); }});
  }
  if (result.outcome == TransferOutcome::kCancelled) {
    cli.commands.CancelRead();
    return kExitRefused;
  }
  const Outcome finished = cli.commands.FinishRead(result, *image);
  const bool decoded = result.outcome == TransferOutcome::kComplete ||
                       result.outcome == TransferOutcome::kIncomplete;
  if (decoded && finished != Outcome::kFailed) {
    const Outcome saved = cli.commands.SaveAll();
    if (saved != Outcome::kDone)
      return ExitCodeOf(saved);
  }
  return ExitCodeOf(finished);
}

}  // namespace

void AddReadCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ReadOptions>();
  CLI::App* cmd = app.add_subcommand(
      "read",
      "Считать журнал с пульта через последовательный порт и сохранить его, как \"Сохранить "
      "все\" (файл журнала и рядом отчет)");
  cmd->add_option("--port", options->port,
                  "Последовательный порт: \"com N\" или путь устройства (/dev/ttyUSB0, псевдотерминал, ...)")
      ->required();
  cmd->add_option("--speed", options->speed, "Скорость линии в бодах: 1200 или 4800")
      ->check(OneOfNumbers({1200, 4800}));
  cmd->add_option("-o,--output", options->output, "Файл журнала для записи (*.mes)")->required();
  auto* txt = cmd->add_flag("--txt", options->txt, "Отчет с расширением .txt");
  auto* doc = cmd->add_flag("--doc", options->doc, "Отчет с расширением .doc (по умолчанию)");
  txt->excludes(doc);
  cmd->callback([options, &exit_code] { exit_code = RunRead(*options); });
}

}  // namespace journex::cli
