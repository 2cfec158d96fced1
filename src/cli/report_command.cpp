// journex-cli report JOURNAL.mes -o REPORT [--selected]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "cli_support.hpp"
#include "base/platform.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

struct ReportOptions {
  std::string journal;
  std::string output;
  bool selected = false;
};

int RunReport(const ReportOptions& options) {
  const fs::path journal_path = PathFromUtf8(options.journal);
  const fs::path report_path = PathFromUtf8(options.output);
  std::error_code ec;
  // Compares the files themselves, not the spelling of their paths, so "a.mes" and "./a.mes" count
  // as one. A report that does not exist yet skips the comparison. Errors go to `ec` and count as
  // no match, so a missing journal is left to Open.
  if (fs::exists(report_path, ec) && fs::equivalent(journal_path, report_path, ec)) {
    throw UsageError("отчет записался бы на место файла журнала: задайте в -o другое имя");
  }
  CliSession cli;
  // Both file names are supplied before the commands run, as answers to the dialogs they would
  // open. The journal has to be opened first, because the report is written from it.
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, journal_path);
  cli.dialogs.Answer(FileDialogRequest::kSaveReport, report_path);
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.WriteReport(options.selected); }});
}

}  // namespace

// The options are shared with the callback, which runs after this function has returned.
void AddReportCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "report",
      "Записать отчет для печати по файлу журнала, как \"Сохранить все\" (или \"Сохранить "
      "выбранное\")");
  cmd->add_option("journal", options->journal, "Файл журнала (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "Файл отчета для записи")->required();
  cmd->add_flag("--selected", options->selected,
                "Отчет как у \"Сохранить выбранное\" (заголовок и шапка)");
  cmd->callback([options, &exit_code] { exit_code = RunReport(*options); });
}

}  // namespace journex::cli
