// journex-cli: the program's journal operations from a terminal. Files are
// read and written exactly as the desktop program does; messages are the
// program's own texts, printed in UTF-8.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/platform.hpp"
#include "cli_support.hpp"
#include "command_line.hpp"
#include "files/safe_writer.hpp"

int main(int argc, char** argv) {
  using namespace journex::cli;
  journex::IgnoreFileSizeLimitSignal();
  journex::UseBinaryStandardStreams();
  CLI::App app{"journex-cli: чтение, расшифровка, отчеты, выборка и архив журналов событий пульта О-340"};
  SetUpCommandLine(app, "journex-cli");
  app.require_subcommand(1);
  int exit_code = kExitOk;
  struct Command {
    std::string_view name;
    CommandRegistrar add;
  };
  const Command commands[] = {
      {"decode", &AddDecodeCommand}, {"report", &AddReportCommand}, {"filter", &AddFilterCommand},
      {"sync", &AddSyncCommand},     {"export", &AddExportCommand}, {"stats", &AddStatsCommand},
      {"site", &AddSiteCommand},     {"history", &AddHistoryCommand},
      {"db", &AddDbCommand},
#ifdef JOURNEX_CLI_READ
      {"read", &AddReadCommand},
#endif
  };
  // A command line that starts with a command's name sets up that command
  // alone: setting up every one takes longer than many a command runs on a
  // small file. Any other (help, the version, a mistake) sets up all of
  // them, so that help lists them and a wrong name is told as before.
  const std::string_view first = argc > 1 ? argv[1] : "";
  const bool named = std::any_of(std::begin(commands), std::end(commands),
                                 [first](const Command& c) { return c.name == first; });
  for (const Command& command : commands) {
    if (!named || command.name == first)
      command.add(app, exit_code);
  }
  return ParseAndRun(app, argc, argv, [&exit_code] { return exit_code; });
}
