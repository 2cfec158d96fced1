// journex-cli history [--site NAME]... [criteria] [--within PERIOD] -o OUT.mes|OUT.csv|--count
//                     [--db PATH]
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "base/platform.hpp"
#include "book_options.hpp"
#include "cli_support.hpp"
#include "commands/site_commands.hpp"
#include "filter_options.hpp"

namespace journex::cli {
namespace {

// `selection` becomes the criteria of the search, while `within` limits by date what they find;
// selection.period is one criterion among the others.
struct HistoryOptions {
  std::vector<std::string> sites;
  std::string output;
  bool count = false;
  std::string within;
  std::string db;
  SelectionOptions selection;
};

// The number of events found in each site that has any, and in all.
void PrintCounts(const SiteCommands::Found& found) {
  // site_of holds, for each event found, the index of its site in `sites`. With sites A and B and
  // site_of {0, 1, 1} this prints 1 for A, 2 for B and 3 in all. Each index must be below
  // sites.size().
  std::vector<std::size_t> of_site(found.sites.size());
  for (const std::size_t site : found.site_of)
    ++of_site[site];
  std::string text;
  for (std::size_t i = 0; i < found.sites.size(); ++i)
    text += found.sites[i] + ": " + std::to_string(of_site[i]) + "\n";
  text += "Всего найдено событий: " + std::to_string(found.site_of.size()) + "\n";
  WriteUtf8(stdout, text);
}

int RunHistory(const HistoryOptions& options) {
  // Tested before the book is opened, so a line that asks for no result ends at once.
  if (options.output.empty() && !options.count)
    throw UsageError("задайте файл для записи (-o) или --count");
  // Stays empty when no selection option was given, which tells Search that there are no criteria,
  // as opposed to criteria with nothing set.
  std::optional<FilterCriteria> criteria;
  if (options.selection.Any())
    criteria = CriteriaOf(options.selection);
  std::optional<SiteCommands::Days> within;
  if (!options.within.empty()) {
    const auto days = PeriodOf(options.within, "--within");
    within = SiteCommands::Days{days.first, days.second};
  }
  const auto book = OpenBook(options.db);
  CliSession cli;
  SiteCommands sites(cli.session, cli.dialogs, *book);
  SiteCommands::Found found;
  // Counting needs no output file. The table is printed only after a successful search; any other
  // result goes back as the exit code alone.
  if (options.count) {
    const int code = ExitCodeOf(sites.Search(options.sites, criteria, found, within, true));
    if (code == kExitOk)
      PrintCounts(found);
    return code;
  }
  // The order matters: Search fills `found`, and WriteFound writes from it.
  return RunInTurn({[&] { return sites.Search(options.sites, criteria, found, within); },
                    [&] { return sites.WriteFound(found, PathFromUtf8(options.output)); }});
}

}  // namespace

// The callback runs during parsing, after this function has returned. Its copy of the shared
// pointer keeps the options alive; exit_code is held by reference and must outlive the parsing.
void AddHistoryCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<HistoryOptions>();
  CLI::App* cmd = app.add_subcommand(
      "history",
      "Выбрать события из историй объектов по источнику, разделу, периоду и виду события "
      "(условия объединяются по ИЛИ; без условий все события) и записать их файлом журнала или "
      "CSV с именем объекта в первом столбце");
  cmd->add_option("--site", options->sites, "Объект для поиска (можно несколько раз; "
                                            "без него все объекты)");
  auto* output = cmd->add_option("-o,--output", options->output,
                                 "Файл для записи: *.mes (файл журнала) или *.csv");
  cmd->add_flag("--count", options->count,
                "Вместо файла вывести, сколько событий найдено в каждом объекте и всего")
      ->excludes(output);
  cmd->add_option("--within", options->within,
                  "Из найденных оставить только события этих дней, ДД.ММ.ГГГГ-ДД.ММ.ГГГГ "
                  "(по их собственной дате; например, тревоги за один месяц: --events alarm "
                  "--within 01.03.2024-31.03.2024)");
  AddBookOption(*cmd, options->db);
  AddSelectionOptions(*cmd, options->selection);
  cmd->callback([options, &exit_code] { exit_code = RunHistory(*options); });
}

}  // namespace journex::cli
