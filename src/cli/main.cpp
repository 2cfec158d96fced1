// journex-cli: the program's journal operations from a terminal. Files are
// read and written exactly as the desktop program does; messages are the
// program's own texts, printed in UTF-8.
#include <CLI/CLI.hpp>

#include "cli_support.hpp"
#include "command_line.hpp"
#include "files/safe_writer.hpp"
#include "base/platform.hpp"

int main(int argc, char** argv) {
  using namespace journex::cli;
  journex::IgnoreFileSizeLimitSignal();
  journex::UseBinaryStandardStreams();
  CLI::App app{"journex-cli: read, decode, report, filter and archive alarm panel journals"};
  SetUpCommandLine(app, "journex-cli");
  app.require_subcommand(1);
  int exit_code = kExitOk;
  for (CommandRegistrar add :
       {&AddDecodeCommand, &AddReportCommand, &AddFilterCommand, &AddSyncCommand,
        &AddExportCommand, &AddStatsCommand})
    add(app, exit_code);
#ifdef JOURNEX_CLI_READ
  AddReadCommand(app, exit_code);
#endif
  return ParseAndRun(app, argc, argv, [&exit_code] { return exit_code; });
}
