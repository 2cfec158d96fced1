// journex-cli: the program's journal operations from a terminal. Files are
// read and written exactly as the desktop program does; messages are the
// program's own texts, printed in UTF-8.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli_support.hpp"
#include "files/safe_writer.hpp"
#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/version.hpp"

int main(int argc, char** argv) {
  using namespace journex::cli;
  journex::IgnoreFileSizeLimitSignal();
  journex::UseBinaryStandardStreams();
  std::vector<std::string> arguments = journex::Utf8Arguments(argc, argv);
  std::vector<char*> utf8_argv;
  for (std::string& argument : arguments)
    utf8_argv.push_back(argument.data());
  utf8_argv.push_back(nullptr);

  CLI::App app{"journex-cli: read, decode, report, filter and archive alarm panel journals"};
  // A name such as /tmp/x.mes is a name on every system, never an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "journex-cli " + std::string(journex::kVersion));
  app.require_subcommand(1);
  int exit_code = kExitOk;
  for (CommandRegistrar add :
       {&AddDecodeCommand, &AddReportCommand, &AddFilterCommand, &AddSyncCommand,
        &AddExportCommand, &AddStatsCommand})
    add(app, exit_code);
#ifdef JOURNEX_CLI_READ
  AddReadCommand(app, exit_code);
#endif
  try {
    app.parse(static_cast<int>(arguments.size()), utf8_argv.data());
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  } catch (const UsageError& e) {
    journex::WriteUtf8(stderr, std::string(e.what()) + "\n");
    return kExitUsage;
  } catch (const journex::ErrorReport& e) {
    SayError(e.Text());
    return kExitError;
  }
  return exit_code;
}
