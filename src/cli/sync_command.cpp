// journex-cli sync JOURNAL.mes FILE.mes [--days N] [--doc|--txt] [--yes]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "archive/archive_output.hpp"
#include "base/text.hpp"
#include "cli_support.hpp"
#include "base/platform.hpp"
#include "settings/settings.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

struct SyncOptions {
  std::string journal;
  std::string file;
  int days = 0;  // 0: from the settings
  bool doc = false;
  bool txt = false;
  bool yes = false;
};

SyncSettings SettingsFor(const SyncOptions& options) {
  SyncSettings settings;
  std::error_code ec;
  const LoadedSettings loaded = LoadSettings(fs::current_path(ec));
  if (!loaded.error.empty())
    SayError(loaded.error);
  settings.archive_days = loaded.state.archive_days;
  settings.report_as_doc = loaded.state.report_as_doc;
  if (options.days != 0) {
    if (options.days < kMinArchiveDays || options.days > kMaxArchiveDays)
      throw UsageError("--days must be 1 to 366");
    settings.archive_days = options.days;
  }
  if (options.doc)
    settings.report_as_doc = true;
  if (options.txt)
    settings.report_as_doc = false;
  return settings;
}

int RunSync(const SyncOptions& options) {
  const SyncSettings settings = SettingsFor(options);
  CliSession cli(options.yes);
  SettingsState state;
  state.archive_days = settings.archive_days;
  state.report_as_doc = settings.report_as_doc;
  cli.session.settings = SettingsDialogModel(std::move(state));
  cli.dialogs.DescribeSettings(settings.archive_days, settings.report_as_doc);
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kSyncFile, PathFromUtf8(options.file));
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Synchronise(); }});
}

}  // namespace

void AddSyncCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<SyncOptions>();
  CLI::App* cmd =
      app.add_subcommand("sync",
                         "Merge a journal with a journal file (usually the archive) and write "
                         "Archive_Journex-KUZ.mes and its report into that file's folder");
  cmd->add_option("journal", options->journal, "The current journal (*.mes)")->required();
  cmd->add_option("file", options->file, "The file to synchronise with, usually the archive")
      ->required();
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
