// journex-cli sync JOURNAL.mes FILE.mes [--days N] [--doc|--txt] [--yes]
// journex-cli sync JOURNAL.mes --site NAME [--db PATH] [--yes]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "base/platform.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"
#include "settings/settings.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

// `doc` and `txt` both false means the report's name follows the settings, which a single flag
// could not express.
struct SyncOptions {
  std::string journal;
  std::string file;
  int days = 0;  // 0: from the settings
  bool doc = false;
  bool txt = false;
  bool yes = false;
  std::string site;
  std::string db;
};

// Into a site's history instead of a file.
int RunSiteSync(const SyncOptions& options) {
  const auto book = OpenBook(options.db);
  CliSession cli(options.yes);
  SiteCommands sites(cli.session, cli.dialogs, *book);
  return ExitCodeOf(sites.SynchroniseFile(options.site, PathFromUtf8(options.journal)));
}

int RunSync(const SyncOptions& options) {
  if (!options.site.empty()) {
    if (!options.file.empty())
      throw UsageError("sync: give the file to synchronise with or --site, not both");
    return RunSiteSync(options);
  }
  if (options.file.empty())
    throw UsageError("sync: the file to synchronise with (or --site NAME) is required");
  CliSession cli(options.yes);
  // Settings.set of the working folder, as the window loads it, then what
  // the options say instead.
  std::error_code ec;
  // With an error code current_path gives an empty path on failure instead of throwing. A settings
  // error is printed and the run goes on with the values LoadSettings left.
  const std::string broken = cli.commands.LoadSettings(fs::current_path(ec));
  if (!broken.empty())
    SayError(broken);
  SettingsState settings;
  // 0 can stand for "not given" because the range check on --days turns a typed 0 away: --days 30
  // gives 30, no option gives the loaded number.
  settings.archive_days = options.days != 0 ? options.days : cli.session.settings.ArchiveDays();
  // When either flag is given, `doc` alone decides: --doc makes it true, --txt leaves it false.
  settings.report_as_doc =
      options.doc || options.txt ? options.doc : cli.session.settings.ReportAsDoc();
  cli.session.settings = SettingsDialogModel(std::move(settings));
  // Both answers must be in place before the commands run, since ChooseFile treats a purpose
  // without a path as cancelled.
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kSyncFile, PathFromUtf8(options.file));
  // Open fills the session's journal, which Synchronise then merges, so the order matters.
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Synchronise(); }});
}

}  // namespace

void AddSyncCommand(CLI::App& app, int& exit_code) {
  // The parser writes into these fields and the callback reads them after this function has
  // returned; the shared pointer copied into the callback keeps them alive. `exit_code` is held by
  // reference and must outlive the parsing.
  auto options = std::make_shared<SyncOptions>();
  CLI::App* cmd =
      app.add_subcommand("sync",
                         "Merge a journal with a journal file (usually the archive) and write "
                         "Archive_Journex-KUZ.mes and its report into that file's folder");
  cmd->add_option("journal", options->journal, "The current journal (*.mes)")->required();
  cmd->add_option("file", options->file,
                  "The file to synchronise with, usually the archive (not with --site)");
  cmd->add_option("--site", options->site,
                  "Synchronise into this site's history in the site book instead of a file");
  AddBookOption(*cmd, options->db);
  cmd->add_option("--days", options->days,
                  "Days of events the archive keeps, 1 to 366 (default: Settings.set, else 366)")
      ->check(CLI::Range(kMinArchiveDays, kMaxArchiveDays));
  auto* doc = cmd->add_flag("--doc", options->doc, "Name the report *.doc");
  auto* txt = cmd->add_flag("--txt", options->txt, "Name the report *.txt");
  doc->excludes(txt);
  cmd->add_flag("-y,--yes", options->yes, "Answer Yes to every question");
  cmd->callback([options, &exit_code] { exit_code = RunSync(*options); });
}

}  // namespace journex::cli
