// journex-cli history [--site NAME]... [criteria] -o OUT.mes|OUT.csv [--db PATH]
#include <CLI/CLI.hpp>
#include <memory>

#include "base/platform.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"
#include "filter_options.hpp"

namespace journex::cli {
namespace {

struct HistoryOptions {
  std::vector<std::string> sites;
  std::string output;
  std::string db;
  SelectionOptions selection;
};

int RunHistory(const HistoryOptions& options) {
  std::optional<FilterCriteria> criteria;
  if (options.selection.Any())
    criteria = CriteriaOf(options.selection);
  const auto book = OpenBook(options.db);
  CliSession cli;
  SiteCommands sites(cli.session, cli.dialogs, *book);
  SiteCommands::Found found;
  return RunInTurn({[&] { return sites.Search(options.sites, criteria, found); },
                    [&] { return sites.WriteFound(found, PathFromUtf8(options.output)); }});
}

}  // namespace

void AddHistoryCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<HistoryOptions>();
  CLI::App* cmd = app.add_subcommand(
      "history",
      "Select events of the sites' histories by source, partition, period and event type "
      "(joined by OR; every event without them) and write them as a journal file, or as CSV "
      "with the site's name in a first column");
  cmd->add_option("--site", options->sites, "A site to search (repeatable; every site when "
                                            "not given)");
  cmd->add_option("-o,--output", options->output,
                  "The file to write: *.mes (a journal file) or *.csv")
      ->required();
  AddBookOption(*cmd, options->db);
  AddSelectionOptions(*cmd, options->selection);
  cmd->callback([options, &exit_code] { exit_code = RunHistory(*options); });
}

}  // namespace journex::cli
