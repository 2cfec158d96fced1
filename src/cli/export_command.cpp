// journex-cli export JOURNAL.mes -o OUT.csv|OUT.pdf [--landscape|--portrait] [criteria]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/platform.hpp"
#include "cli_support.hpp"
#include "filter_options.hpp"

namespace journex::cli {
namespace {

struct ExportOptions {
  std::string journal;
  std::string output;
  bool portrait = false;
  // Kept apart from `portrait`, whose false cannot tell an explicit --landscape from no option at
  // all.
  bool page_given = false;  // --landscape or --portrait
  SelectionOptions selection;
};

// The name is taken by value because the copy is lowered, ASCII letters only; `suffix` must
// already be in lower case. "Report.PDF" matches ".pdf", but a name that is just ".pdf" does not,
// as it must be longer than the suffix.
bool EndsWith(std::string name, std::string_view suffix) {
  for (char& c : name)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name.size() > suffix.size() && name.ends_with(suffix);
}

// A PDF report needs Qt GUI: journex-pdf, installed beside this program,
// writes it with the same arguments.
[[noreturn]] void HandToPdfProgram(const ExportOptions& options) {
#ifdef _WIN32
  (void)options;
  throw UsageError("отчет PDF пишет программа journex-pdf: journex-pdf JOURNAL.mes -o OUT.pdf");
#else
  // On Linux this link leads to the running program, whose folder is where journex-pdf is looked
  // for. Where the link cannot be read, the bare name is used.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path program =
      ec ? std::filesystem::path("journex-pdf") : self.parent_path() / "journex-pdf";
  std::vector<std::string> args = {program.string(), options.journal, "-o", options.output,
                                   options.portrait ? "--portrait" : "--landscape"};
  const std::vector<std::string> selection = SelectionArguments(options.selection);
  args.insert(args.end(), selection.begin(), selection.end());
  // The pointers lead into the strings of `args`, so `args` must not change from here on. exec
  // needs the list to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  // exec replaces the process without flushing stdio buffers, so pending output is written first.
  // It returns only on failure: the neighbouring program is tried first, then one found through
  // PATH, and the usage error is reached when neither starts.
  std::fflush(stdout);
  ::execv(program.c_str(), argv.data());
  ::execvp("journex-pdf", argv.data());
  throw UsageError("для отчета PDF нужна программа journex-pdf, а ее нет рядом с journex-cli");
#endif
}

int RunExport(const ExportOptions& options) {
  // Must come before the page check, since page options are valid for a PDF. The call does not
  // return.
  if (EndsWith(options.output, ".pdf"))
    HandToPdfProgram(options);
  if (options.page_given)
    throw UsageError("--landscape и --portrait задают страницы отчета в PDF (-o ОТЧЕТ.pdf), а не CSV");
  if (!EndsWith(options.output, ".csv")) {
    throw UsageError("-o: файл должен быть CSV (*.csv) или отчетом PDF (*.pdf), а не \"" +
                     options.output + "\"");
  }
  CliSession cli;
  // The commands take no file names themselves, so the answers to their file dialogs are set
  // before they run.
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, PathFromUtf8(options.journal));
  cli.dialogs.Answer(FileDialogRequest::kExportFile, PathFromUtf8(options.output));
  // Without criteria the whole journal table is exported. Otherwise Search comes between, and the
  // report table is exported instead. A step that is not done stops the rest, so a failed Open
  // writes no CSV.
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
      "Выгрузить события файла журнала (или выбранные условиями, объединенными по ИЛИ) в файл "
      "CSV для электронных таблиц (UTF-8, \";\" между ячейками, год из четырех цифр) или, с "
      "именем *.pdf, в отчет PDF на листах A4, альбомных, если не задано --portrait (его пишет "
      "journex-pdf)");
  cmd->add_option("journal", options->journal, "Файл журнала (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "Файл для записи: *.csv или *.pdf")->required();
  AddPageOptions(*cmd, options->portrait);
  AddSelectionOptions(*cmd, options->selection);
  cmd->callback([options, cmd, &exit_code] {
    // Counted after parsing, when the command knows which options were really typed.
    options->page_given = cmd->count("--landscape") + cmd->count("--portrait") > 0;
    exit_code = RunExport(*options);
  });
}

}  // namespace journex::cli
