// journex-cli stats JOURNAL.mes [--by day|partition|kind] [--csv]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "cli_support.hpp"

namespace journex::cli {
namespace {

struct StatsOptions {
  std::string journal;
  StatisticsView by = StatisticsView::kByDay;
  bool csv = false;
};

int RunStats(const StatsOptions& options) {
  CliSession cli;
  // Has to precede Open, which reports the opened file as a status; on standard output that line
  // would end up in front of the table.
  cli.dialogs.StatusToStandardError();
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  EventStatistics counts;
  const int code = RunInTurn({[&] { return cli.commands.Open(); },
                              [&] {
                                // An empty journal is not refused here, unlike in the export and
                                // save commands: the step still ends in kDone and a table is
                                // printed.
                                return cli.commands.CountEvents(TableChoice::kJournal, {},
                                                                counts);
                              }});
  // After a failed step nothing is written to standard output, so a program reading the pipe gets
  // no table made from unfilled counts.
  if (code != kExitOk)
    return code;
  WriteUtf8(stdout, ToUtf8(StatisticsTable(counts, options.by, options.csv)));
  return kExitOk;
}

}  // namespace

void AddStatsCommand(CLI::App& app, int& exit_code) {
  // Shared with the callback, because parsing fills the fields only after this function has
  // returned.
  auto options = std::make_shared<StatsOptions>();
  CLI::App* cmd = app.add_subcommand(
      "stats",
      "Count the events of a journal file per day, partition or kind (alarms and fires, faults, "
      "arming and disarming, restorals, other) and print the counts as a table");
  cmd->add_option("journal", options->journal, "Journal file (*.mes)")->required();
  // The transformer turns the word into the enum value before it is stored: "--by Kind" gives
  // kByKind, as case is ignored, while a word outside the map, such as "week", fails the parse and
  // RunStats is not reached.
  const std::map<std::string, StatisticsView> views = {{"day", StatisticsView::kByDay},
                                                       {"partition", StatisticsView::kByPartition},
                                                       {"kind", StatisticsView::kByKind}};
  cmd->add_option("--by", options->by, "day (every day from the first to the last event), "
                                       "partition or kind; day when not given")
      ->transform(CLI::CheckedTransformer(views, CLI::ignore_case));
  cmd->add_flag("--csv", options->csv, "Print the table as CSV (\";\" between cells)");
  cmd->callback([options, &exit_code] { exit_code = RunStats(*options); });
}

}  // namespace journex::cli
