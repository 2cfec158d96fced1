// journex-cli export JOURNAL.mes -o OUT.csv [criteria]
#include <CLI/CLI.hpp>
#include <memory>

#include "base/platform.hpp"
#include "cli_support.hpp"
#include "filter_options.hpp"

namespace journex::cli {
namespace {

struct ExportOptions {
  std::string journal;
  std::string output;
  SelectionOptions selection;
};

bool EndsWithCsv(std::string name) {
  for (char& c : name)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name.size() > 4 && name.ends_with(".csv");
}

int RunExport(const ExportOptions& options) {
  if (!EndsWithCsv(options.output))
    throw UsageError("the output must be a CSV file named *.csv, not '" + options.output + "'");
  CliSession cli;
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kExportFile, PathFromUtf8(options.output));
  if (!options.selection.Any()) {
    return RunInTurn({[&] { return cli.commands.Open(); },
                      [&] { return cli.commands.ExportCsv(TableChoice::kJournal); }});
  }
  const FilterCriteria criteria = CriteriaOf(options.selection);
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Search(criteria); },
                    [&] { return cli.commands.ExportCsv(TableChoice::kReport); }});
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "export",
      "Export the events of a journal file, or those the criteria select (joined by OR), as a "
      "CSV file for spreadsheets: UTF-8, \";\" between cells, four-digit years");
  cmd->add_option("journal", options->journal, "Journal file (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "CSV file to write (*.csv)")->required();
  AddSelectionOptions(*cmd, options->selection);
  cmd->callback([options, &exit_code] { exit_code = RunExport(*options); });
}

}  // namespace journex::cli
