// journex-cli filter JOURNAL.mes -o OUT.mes [criteria]
#include <CLI/CLI.hpp>
#include <memory>

#include "cli_support.hpp"
#include "filter_options.hpp"
#include "base/platform.hpp"

namespace journex::cli {
namespace {

struct FilterOptions {
  std::string journal;
  std::string output;
  SelectionOptions selection;
};

// Unlike export, this has no shortcut for empty criteria: Search runs in every case where Open is
// done, and the report table is what gets written.
int RunFilter(const FilterOptions& options) {
  FilterCriteria criteria = CriteriaOf(options.selection);
  CliSession cli;
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  // The order matters: Search works on the journal that Open has loaded. If either is not done,
  // the output file is not written and that step's outcome decides the exit code.
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Search(criteria); },
                    [&] { return cli.commands.WriteJournalFile(TableChoice::kReport); }});
}

}  // namespace

void AddFilterCommand(CLI::App& app, int& exit_code) {
  // Shared with the callback, which runs during parsing, after this function has returned; a local
  // struct would be gone by then.
  auto options = std::make_shared<FilterOptions>();
  CLI::App* cmd = app.add_subcommand(
      "filter",
      "Выбрать события файла журнала по источнику, разделу, периоду и виду события (условия "
      "объединяются по ИЛИ) и записать их, как \"Сохранить выбранное\"");
  cmd->add_option("journal", options->journal, "Файл журнала (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "Файл журнала для записи выборки")
      ->required();
  AddSelectionOptions(*cmd, options->selection);
  cmd->callback([options, &exit_code] { exit_code = RunFilter(*options); });
}

}  // namespace journex::cli
