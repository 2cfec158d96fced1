// journex-cli read --port DEVICE [--speed 1200|4800] -o OUT.mes [--txt|--doc]
// journex-cli read [--port DEVICE] --site NAME [-o OUT.mes] [--db PATH] [--yes]
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"
#include "files/save_open.hpp"
#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/read_panel.hpp"

namespace journex::cli {

namespace {

// `speed` starts at 1200, so its value cannot tell whether --speed was given; speed_given records
// that.
struct ReadOptions {
  std::string port;
  int speed = 1200;
  std::string output;
  bool txt = false;
  bool doc = false;
  bool speed_given = false;
  std::string site;
  std::string db;
  bool yes = false;
};

// At namespace scope, so that the cancellation test handed to the transfer can read it without
// capturing anything. Atomic, because it may change while the transfer is running.
std::atomic<bool> interrupted{false};

// The transfer, then, as the window would after it, Save all to the output.
// With a site, the journal saved is then synchronised into its history
// (the port and speed are the site's when not given).
int RunRead(ReadOptions options) {
  // Stays null without --site; the test after saving relies on that to skip the synchronisation.
  std::unique_ptr<SiteBook> book;
  if (!options.site.empty()) {
    book = OpenBook(options.db);
    const std::optional<Site> site = book->FindSite(options.site);
    if (!site)
      throw ErrorReport(UnknownSiteMessage(options.site));
    // What the command line says wins over the site's fields, which is why `options` is a copy
    // that can be filled in.
    if (options.port.empty())
      options.port = site->fields.port;
    // A site speed of 0 means none is set and leaves 1200. With 4800 in the site, no --speed gives
    // 4800, while an explicit --speed 1200 stays 1200.
    if (!options.speed_given && site->fields.speed != 0)
      options.speed = site->fields.speed;
    if (options.output.empty()) {
      const CalendarDate today = LocalToday();
      options.output = ToUtf8(ProposedSaveAllName(today.day, today.month)) + ".mes";
    }
  }
  // These checks come after the site lookup, because the site may have supplied the port and its
  // presence a file name.
  if (options.port.empty())
    throw UsageError("read: --port is required (the site has no port)");
  if (options.output.empty())
    throw UsageError("read: -o is required without --site");
  CliSession cli(options.yes);
  SettingsState settings_state;
  // With neither flag the report is a .doc, so --doc only states the default.
  settings_state.report_as_doc = !options.txt;
  cli.session.settings = SettingsDialogModel(std::move(settings_state));
  // The answer must be in place before SaveAll, which runs without a window to ask for the file
  // name.
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  const PortSettings settings{.device = PanelDevicePath(options.port), .baud = options.speed};
  auto image = std::make_unique<JournalImage>();
  // Gives the image known contents before the transfer, which may end before all of it has
  // arrived.
  image->fill(0);
  cli.commands.StartRead();
  TransferResult result;
  {
    // Ctrl-C (and a termination request) cancel the transfer meanwhile.
    interrupted.store(false);
    // The flag is cleared before the catcher exists, so an interrupt caught by it cannot be wiped
    // out. The block ends the catcher's life with the transfer, before anything is saved.
    InterruptCatcher interrupt_cancels(interrupted);
    result = ReadJournalFromPanel(
        settings, *image,
        {.cancelled = [] { return interrupted.load(); },
         .progress = [&cli](int percent) { cli.dialogs.Progress(percent); }});
  }
  // A cancelled transfer returns here, before SaveAll and the synchronisation.
  if (result.outcome == TransferOutcome::kCancelled) {
    cli.commands.CancelRead();
    return kExitRefused;
  }
  const Outcome finished = cli.commands.FinishRead(result, *image);
  // An incomplete transfer still counts as decoded, so what did arrive is saved and, with a site,
  // synchronised.
  const bool decoded = result.outcome == TransferOutcome::kComplete ||
                       result.outcome == TransferOutcome::kIncomplete;
  if (decoded && finished != Outcome::kFailed) {
    const Outcome saved = cli.commands.SaveAll();
    if (saved != Outcome::kDone)
      return ExitCodeOf(saved);
    // Works from the file that SaveAll has just written, so it has to follow a successful save.
    if (book) {
      SiteCommands sites(cli.session, cli.dialogs, *book);
      const Outcome synced = sites.SynchroniseFile(options.site, PathFromUtf8(options.output),
                                                   kPanelSource);
      // A synchronisation that did not succeed decides the exit code; otherwise the outcome of
      // FinishRead does, so an imperfect read is still reported after a good synchronisation.
      if (synced != Outcome::kDone || finished != Outcome::kDone)
        return ExitCodeOf(synced != Outcome::kDone ? synced : finished);
    }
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
                  "Serial port: \"com N\", or a device path (/dev/ttyUSB0, a pseudo-terminal, "
                  "...); with --site, the site's port when not given");
  auto* speed = cmd->add_option("--speed", options->speed, "Line speed in baud")
                    ->check(CLI::IsMember({1200, 4800}));
  cmd->add_option("-o,--output", options->output,
                  "Journal file to write (*.mes); with --site, the name Save all proposes when "
                  "not given");
  cmd->add_option("--site", options->site,
                  "Then synchronise the journal into this site's history in the site book");
  AddBookOption(*cmd, options->db);
  cmd->add_flag("-y,--yes", options->yes, "Answer Yes to the synchronisation's questions");
  auto* txt = cmd->add_flag("--txt", options->txt, "Give the report the extension .txt");
  auto* doc = cmd->add_flag("--doc", options->doc, "Give the report the extension .doc (default)");
  txt->excludes(doc);
  cmd->callback([options, speed, &exit_code] {
    // Whether --speed was given is known only after parsing, so it is counted in the callback,
    // just before RunRead needs it.
    options->speed_given = speed->count() > 0;
    exit_code = RunRead(*options);
  });
}

}  // namespace journex::cli
