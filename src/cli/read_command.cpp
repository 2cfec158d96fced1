// journex-cli read --port DEVICE|ADDRESS [--speed 1200|4800] -o OUT.mes [--txt|--doc]
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <string>

#include "base/platform.hpp"
#include "cli_support.hpp"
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
      "Read the journal from the panel over a serial port, then save it as Save all does "
      "(the journal file and its report beside it)");
  cmd->add_option("--port", options->port,
                  "Serial port: \"com N\", a device path (/dev/ttyUSB0, a pseudo-terminal, ...), "
                  "or a port behind a serial device server or ser2net: socket://HOST:PORT (raw "
                  "TCP) or rfc2217://HOST:PORT (Telnet, the program sets the remote line up)")
      ->required();
  cmd->add_option("--speed", options->speed, "Line speed in baud")
      ->check(CLI::IsMember({1200, 4800}));
  cmd->add_option("-o,--output", options->output, "Journal file to write (*.mes)")->required();
  auto* txt = cmd->add_flag("--txt", options->txt, "Give the report the extension .txt");
  auto* doc = cmd->add_flag("--doc", options->doc, "Give the report the extension .doc (default)");
  txt->excludes(doc);
  cmd->footer(
      "Through the network: HOST is a name, an IPv4 address or an IPv6 address in\n"
      "brackets ([::1]); the connection is given up after 5 s. The server must pass\n"
      "the panel's bytes on at once (ser2net: chardelay: false; a converter: no\n"
      "packing delay). Neither raw TCP nor RFC 2217 authenticates or encrypts\n"
      "anything: keep such ports inside a VPN, or reach them through an SSH tunnel:\n"
      "  ssh -N -L 4001:127.0.0.1:4001 user@site-gateway\n"
      "  journex-cli read --port rfc2217://127.0.0.1:4001 --speed 4800 -o journal.mes");
  cmd->callback([options, &exit_code] { exit_code = RunRead(*options); });
}

}  // namespace journex::cli
