// journex-cli stats JOURNAL.mes [--by day|partition|kind] [--csv]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "cli_support.hpp"
#include "validators.hpp"

namespace journex::cli {
namespace {

struct StatsOptions {
  std::string journal;
  StatisticsView by = StatisticsView::kByDay;
  bool csv = false;
};

int RunStats(const StatsOptions& options) {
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
  cmd->add_option("journal", options->journal, "Файл журнала (*.mes)")->required();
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
