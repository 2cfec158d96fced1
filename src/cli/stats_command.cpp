// journex-cli stats JOURNAL.mes [--by day|partition|kind] [--csv]
// journex-cli stats --site NAME... | --all [--db PATH] [--by ...] [--csv]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"

namespace journex::cli {
namespace {

// Either `journal` or one of `sites` and `all` says what is counted; RunStats refuses a mixture
// and a line with none of them.
struct StatsOptions {
  std::string journal;
  StatisticsView by = StatisticsView::kByDay;
  bool csv = false;
  std::vector<std::string> sites;
  bool all = false;
  std::string db;
};

// The counts of each site's history: a heading line and its table, or in
// CSV the site's name as a first column.
int RunSiteStats(const StatsOptions& options) {
  const auto book = OpenBook(options.db);
  CliSession cli;
  // Keeps status messages off standard output, so that the table can be piped or redirected alone.
  cli.dialogs.StatusToStandardError();
  SiteCommands sites(cli.session, cli.dialogs, *book);
  std::vector<SiteCommands::SiteCounts> counts;
  // --all is passed on as an empty list of names, which stands for every site. RunStats comes here
  // only with --all or at least one name, so an empty list is never an accident.
  const int code = ExitCodeOf(sites.Count(options.all ? std::vector<std::string>{} : options.sites,
                                          counts));
  if (code != kExitOk)
    return code;
  std::string text;
  // Stays true until the first CSV heading is written, so that the tables of several sites join
  // into one with a single heading.
  bool header = true;
  for (const SiteCommands::SiteCounts& site : counts) {
    const std::string table = ToUtf8(StatisticsTable(site.counts, options.by, options.csv));
    if (!options.csv) {
      text += "Объект: " + site.site + "\n" + table + "\n";
      continue;
    }
    // Walks the table line by line to put the site's name before each. For site A, the lines "x;y"
    // and "1;2" become "Объект;x;y" and "A;1;2".
    std::size_t at = 0;
    bool first_line = true;
    while (at < table.size()) {
      std::size_t end = table.find('\n', at);
      // A last line without a line break runs to the end of the table; `at` then passes the size
      // and the loop stops.
      if (end == std::string::npos)
        end = table.size();
      const std::string line = table.substr(at, end - at);
      at = end + 1;
      // The first line of each table is its heading: the first site's is kept, with the extra
      // column, and those of later sites are dropped.
      if (first_line) {
        first_line = false;
        if (header)
          text += "Объект;" + line + "\n";
        header = false;
        continue;
      }
      std::string cell = site.site;
      // A name holding a semicolon, a quote or a line break would split the row, so it is put in
      // quotes with its own quotes doubled: A;"B" becomes "A;""B""".
      if (cell.find_first_of(";\"\r\n") != std::string::npos) {
        std::string quoted = "\"";
        for (const char c : cell) {
          if (c == '"')
            quoted += '"';
          quoted += c;
        }
        cell = quoted + "\"";
      }
      text += cell + ";" + line + "\n";
    }
  }
  WriteUtf8(stdout, text);
  return kExitOk;
}

// Sites and a journal file are separate sources. The conflict is tested here, while that between
// --site and --all is already refused during parsing.
int RunStats(const StatsOptions& options) {
  if (options.all || !options.sites.empty()) {
    if (!options.journal.empty())
      throw UsageError("stats: give a journal file or --site/--all, not both");
    return RunSiteStats(options);
  }
  if (options.journal.empty())
    throw UsageError("stats: a journal file (or --site NAME, or --all) is required");
  CliSession cli;
  cli.dialogs.StatusToStandardError();
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  EventStatistics counts;
  // CountEvents works on the journal that Open has loaded, so the order is fixed; `counts` is used
  // only when both steps succeed.
  const int code = RunInTurn({[&] { return cli.commands.Open(); },
                              [&] {
                                return cli.commands.CountEvents(TableChoice::kJournal, {},
                                                                counts);
                              }});
  if (code != kExitOk)
    return code;
  WriteUtf8(stdout, ToUtf8(StatisticsTable(counts, options.by, options.csv)));
  return kExitOk;
}

}  // namespace

void AddStatsCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<StatsOptions>();
  CLI::App* cmd = app.add_subcommand(
      "stats",
      "Count the events of a journal file per day, partition or kind (alarms and fires, faults, "
      "arming and disarming, restorals, other) and print the counts as a table");
  cmd->add_option("journal", options->journal, "Journal file (*.mes)");
  auto* site = cmd->add_option("--site", options->sites,
                               "Count this site's history in the site book instead (repeatable)");
  auto* all = cmd->add_flag("--all", options->all, "Count every site's history");
  site->excludes(all);
  AddBookOption(*cmd, options->db);
  const std::map<std::string, StatisticsView> views = {{"day", StatisticsView::kByDay},
                                                       {"partition", StatisticsView::kByPartition},
                                                       {"kind", StatisticsView::kByKind}};
  // The word is turned into its StatisticsView during parsing, in any letter case, so "DAY" works,
  // and an unknown word is refused before RunStats runs.
  cmd->add_option("--by", options->by, "day (every day from the first to the last event), "
                                       "partition or kind; day when not given")
      ->transform(CLI::CheckedTransformer(views, CLI::ignore_case));
  cmd->add_flag("--csv", options->csv, "Print the table as CSV (\";\" between cells)");
  cmd->callback([options, &exit_code] { exit_code = RunStats(*options); });
}

}  // namespace journex::cli
