// journex-cli sync JOURNAL.mes FILE.mes [--days N] [--doc|--txt] [--yes]
// journex-cli sync JOURNAL.mes --site NAME [--db PATH] [--yes]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "base/platform.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "validators.hpp"
#include "commands/site_commands.hpp"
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
      throw UsageError("задайте файл для синхронизации или --site, но не то и другое");
    return RunSiteSync(options);
  }
  if (options.file.empty())
    throw UsageError("не задан файл для синхронизации (или --site ОБЪЕКТ)");
  CliSession cli(options.yes);
  // Settings.set of the working folder, as the window loads it, then what
  // the options say instead.
  std::error_code ec;
  const std::string broken = cli.commands.LoadSettings(fs::current_path(ec));
  if (!broken.empty())
    SayError(broken);
  SettingsState settings;
  settings.archive_days = options.days != 0 ? options.days : cli.session.settings.ArchiveDays();
  settings.report_as_doc =
      options.doc || options.txt ? options.doc : cli.session.settings.ReportAsDoc();
  cli.session.settings = SettingsDialogModel(std::move(settings));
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
                         "Объединить журнал с файлом журнала (обычно с архивом) и записать "
                         "Archive_Journex-KUZ.mes с отчетом в папку этого файла, или с --site в "
                         "историю объекта из базы объектов");
  cmd->add_option("journal", options->journal, "Текущий журнал (*.mes)")->required();
  cmd->add_option("file", options->file, "Файл для синхронизации, обычно архив (не с --site)");
  cmd->add_option("--site", options->site,
                  "Синхронизировать в историю этого объекта из базы объектов, а не в файл");
  AddBookOption(*cmd, options->db);
  cmd->add_option("--days", options->days,
                  "Сколько дней событий хранит архив, от 1 до 366 (по умолчанию из Settings.set, "
                  "иначе 366)")
      ->check(NumberFromTo(kMinArchiveDays, kMaxArchiveDays));
  auto* doc = cmd->add_flag("--doc", options->doc, "Отчет с расширением .doc");
  auto* txt = cmd->add_flag("--txt", options->txt, "Отчет с расширением .txt");
  doc->excludes(txt);
  cmd->add_flag("-y,--yes", options->yes, "Отвечать \"Да\" на все вопросы");
  cmd->callback([options, &exit_code] { exit_code = RunSync(*options); });
}

}  // namespace journex::cli
