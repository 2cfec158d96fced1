// journex-cli sync JOURNAL.mes FILE.mes [--days N] [--doc|--txt] [--yes]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "archive/archive_output.hpp"
#include "archive/synchronise.hpp"
#include "cli_support.hpp"
#include "files/save_open.hpp"
#include "journal/journal_table.hpp"
#include "base/platform.hpp"
#include "settings/settings.hpp"

namespace journex::cli {
namespace fs = std::filesystem;

namespace {

struct SyncOptions {
  std::string journal;
  std::string file;
  int days = 0;  // 0: from the settings
  bool doc = false;
  bool txt = false;
  bool yes = false;
};

// Questions are answered Yes by --yes, otherwise asked on the terminal;
// without a terminal the answer is No.
class TerminalDialogs : public SyncDialogs {
 public:
  TerminalDialogs(const SyncOptions& options, const SyncSettings& settings)
      : options_(options), settings_(settings) {}

  bool Ask(const std::string& question) override {
    if (options_.yes)
      return true;
    Say(question);
    if (!IsTerminal(stdin)) {
      std::fprintf(stderr, "(no terminal to answer: taken as No; pass --yes to agree)\n");
      return false;
    }
    std::fprintf(stdout, "[y/N] ");
    std::fflush(stdout);
    const std::string answer = ReadUtf8Line().value_or("");
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "д" || answer == "да";
  }

  void ShowSettings() override {
    std::fprintf(stderr,
                 "settings: the archive keeps %d days, reports are %s; change them with --days "
                 "and --doc/--txt or in Settings.set\n",
                 settings_.archive_days, settings_.report_as_doc ? ".doc" : ".txt");
  }

  std::optional<fs::path> ChooseFile() override {
    const fs::path file = PathFromUtf8(options_.file);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      Say(FileDoesNotExistStatus());
      return std::nullopt;
    }
    return file;
  }

 private:
  const SyncOptions& options_;
  const SyncSettings& settings_;
};

SyncSettings SettingsFor(const SyncOptions& options) {
  SyncSettings settings;
  std::error_code ec;
  const LoadedSettings loaded = LoadSettings(fs::current_path(ec));
  if (!loaded.error.empty())
    SayError(loaded.error);
  settings.archive_days = loaded.state.archive_days;
  settings.report_as_doc = loaded.state.report_as_doc;
  if (options.days != 0) {
    if (options.days < kMinArchiveDays || options.days > kMaxArchiveDays)
      throw UsageError("--days must be 1 to 366");
    settings.archive_days = options.days;
  }
  if (options.doc)
    settings.report_as_doc = true;
  if (options.txt)
    settings.report_as_doc = false;
  return settings;
}

int RunSync(const SyncOptions& options) {
  const SyncSettings settings = SettingsFor(options);
  JournalTable journal = MakeStartupJournalTable();
  if (!OpenJournalForCommand(PathFromUtf8(options.journal), journal))
    return kExitRefused;
  TerminalDialogs dialogs(options, settings);
  const SyncResult result = SynchroniseIntoArchive(journal, dialogs, settings);
  switch (result.kind) {
    case SyncResult::kMerged:
      Say(SyncCompletedStatus());
      return kExitOk;
    case SyncResult::kRefused:
      Say(result.message);
      return kExitRefused;
    case SyncResult::kEnded:
      break;
  }
  return kExitRefused;
}

}  // namespace

void AddSyncCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<SyncOptions>();
  CLI::App* cmd =
      app.add_subcommand("sync",
                         "Merge a journal with a journal file (usually the archive) and write "
                         "Archive_Journex-KUZ.mes and its report into that file's folder");
  cmd->add_option("journal", options->journal, "The current journal (*.mes)")->required();
  cmd->add_option("file", options->file, "The file to synchronise with, usually the archive")
      ->required();
  cmd->add_option("--days", options->days,
                  "Days of events the archive keeps, 1 to 366 (default: Settings.set, else 366)")
      ->check(CLI::Range(kMinArchiveDays, kMaxArchiveDays));
  auto* doc = cmd->add_flag("--doc", options->doc, "Name the report *.doc");
  auto* txt = cmd->add_flag("--txt", options->txt, "Name the report *.txt");
  doc->excludes(txt);
  cmd->add_flag("-y,--yes", options->yes, "Answer Yes to every question");
  cmd->callback([options, &exit_code] { exit_code = RunSync(*options); });
}

}  // namespace journex::cli
