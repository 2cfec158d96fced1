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

int RunFilter(const FilterOptions& options) {
  // Read first, so that a bad criterion raises UsageError before a session exists or a file is
  // touched.
  FilterCriteria criteria = CriteriaOf(options.selection);
  CliSession cli;
  // The file names reach the commands as prepared dialog answers, so both are set before the steps
  // run.
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kSaveJournal, PathFromUtf8(options.output));
  // Each step relies on the one before: Search works on the opened journal, and what it selects is
  // the report table written last. If Open is refused, nothing is written.
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Search(criteria); },
                    [&] { return cli.commands.WriteJournalFile(TableChoice::kReport); }});
}

}  // namespace

void AddFilterCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<FilterOptions>();
  CLI::App* cmd = app.add_subcommand(
      "filter",
      "Select events of a journal file by source, partition, period and event type (joined by "
      "OR) and write them as Save selected does");
  cmd->add_option("journal", options->journal, "Journal file (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "Journal file to write the selection to")
      ->required();
  AddSelectionOptions(*cmd, options->selection);
  // The copy of the shared pointer keeps the options alive until parsing calls this.
  cmd->callback([options, &exit_code] { exit_code = RunFilter(*options); });
}

}  // namespace journex::cli
