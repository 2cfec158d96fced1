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
#include "validators.hpp"
#include "commands/site_commands.hpp"

namespace journex::cli {
namespace {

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
  cli.dialogs.StatusToStandardError();
  SiteCommands sites(cli.session, cli.dialogs, *book);
  std::vector<SiteCommands::SiteCounts> counts;
  const int code = ExitCodeOf(sites.Count(options.all ? std::vector<std::string>{} : options.sites,
                                          counts));
  if (code != kExitOk)
    return code;
  if (options.csv) {
    std::vector<NamedStatistics> tables;
    for (const SiteCommands::SiteCounts& site : counts)
      tables.push_back({ToCp1251(site.site), &site.counts});
    ByteOutput out;
    AppendStatisticsCsv(out, tables, Ru("Объект"), options.by);
    std::fwrite(out.Text().data(), 1, out.Text().size(), stdout);
    std::fflush(stdout);
    return kExitOk;
  }
  std::string text;
  for (const SiteCommands::SiteCounts& site : counts)
    text += "Объект: " + site.site + "\n" + ToUtf8(StatisticsTable(site.counts, options.by)) + "\n";
  WriteUtf8(stdout, text);
  return kExitOk;
}

int RunStats(const StatsOptions& options) {
  if (options.all || !options.sites.empty()) {
    if (!options.journal.empty())
      throw UsageError("задайте файл журнала или --site/--all, но не то и другое");
    return RunSiteStats(options);
  }
  if (options.journal.empty())
    throw UsageError("не задан файл журнала (или --site ОБЪЕКТ, или --all)");
  CliSession cli;
  cli.dialogs.StatusToStandardError();
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  EventStatistics counts;
  const int code = RunInTurn({[&] { return cli.commands.Open(); },
                              [&] {
                                return cli.commands.CountEvents(TableChoice::kJournal, {},
                                                                counts);
                              }});
  if (code != kExitOk)
    return code;
  if (options.csv) {
    // The CSV form of every CSV the program writes: a byte-order mark and
    // CR LF here too, so that the output saved to a file opens as one.
    ByteOutput out;
    AppendStatisticsCsv(out, counts, options.by);
    std::fwrite(out.Text().data(), 1, out.Text().size(), stdout);
    std::fflush(stdout);
  } else {
    WriteUtf8(stdout, ToUtf8(StatisticsTable(counts, options.by)));
  }
  return kExitOk;
}

}  // namespace

void AddStatsCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<StatsOptions>();
  CLI::App* cmd = app.add_subcommand(
      "stats",
      "Подсчитать события файла журнала по дням, разделам или видам (тревоги и пожары, "
      "неисправности, взятия и снятия, восстановления, прочие) и вывести таблицу");
  cmd->add_option("journal", options->journal, "Файл журнала (*.mes)");
  auto* site = cmd->add_option("--site", options->sites,
                               "Подсчитать вместо файла историю этого объекта из базы объектов "
                               "(можно несколько раз)");
  auto* all = cmd->add_flag("--all", options->all, "Подсчитать истории всех объектов");
  site->excludes(all);
  AddBookOption(*cmd, options->db);
  const std::map<std::string, StatisticsView> views = {{"day", StatisticsView::kByDay},
                                                       {"partition", StatisticsView::kByPartition},
                                                       {"kind", StatisticsView::kByKind}};
  cmd->add_option("--by", options->by,
                  "day - по дням (каждый день от первого события до последнего), partition - по "
                  "разделам, kind - по видам; по умолчанию day. " +
                      ToUtf8(KindsLegend()))
      ->transform(NameOf(views));
  cmd->add_flag("--csv", options->csv,
                "Вывести таблицу как CSV: UTF-8 с меткой порядка байтов, \";\" между ячейками, "
                "CR LF");
  cmd->callback([options, &exit_code] { exit_code = RunStats(*options); });
}

}  // namespace journex::cli
