// journex-cli report JOURNAL.mes -o REPORT [--selected]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>

#include "cli_support.hpp"
#include "files/save_open.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "journal/journal_table.hpp"
#include "base/platform.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

struct ReportOptions {
  std::string journal;
  std::string output;
  bool selected = false;
};

int RunReport(const ReportOptions& options) {
  const fs::path journal_path = PathFromUtf8(options.journal);
  const fs::path report_path = PathFromUtf8(options.output);
  std::error_code ec;
  if (fs::exists(report_path, ec) && fs::equivalent(journal_path, report_path, ec)) {
    throw UsageError("the report would overwrite the journal file; choose another output name");
  }
  JournalTable journal = MakeStartupJournalTable();
  if (!OpenJournalForCommand(journal_path, journal))
    return kExitRefused;
  const bool has_events =
      options.selected ? ReportTableHasEvents(journal) : !IsJournalEmpty(journal);
  if (!has_events) {
    Say(NoEventsToSaveMessage());
    return kExitRefused;
  }
  const ReportStyle& style = options.selected ? SaveSelectedReportStyle() : SaveAllReportStyle();
  fs::path absolute = fs::absolute(report_path, ec);
  if (ec)
    absolute = report_path;
  WriteReportFile(report_path, journal, style, PathText(absolute));
  Say(WrittenToStatus(report_path));
  return kExitOk;
}

}  // namespace

void AddReportCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "report",
      "Write the printable report of a journal file, as Save all (or Save selected) does");
  cmd->add_option("journal", options->journal, "Journal file (*.mes)")->required();
  cmd->add_option("-o,--output", options->output, "Report file to write")->required();
  cmd->add_flag("--selected", options->selected,
                "Lay the report out as Save selected does (title and header)");
  cmd->callback([options, &exit_code] { exit_code = RunReport(*options); });
}

}  // namespace journex::cli
