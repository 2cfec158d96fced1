/*
 * Feeds UTF-8 arguments to the parser, runs the program's work and turns the exceptions of either
 * into exit codes.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <vector>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/version.hpp"
#include "cli_support.hpp"

namespace journex::cli {

void SetUpCommandLine(CLI::App& app, const std::string& name) {
  // A name such as /tmp/x.mes is a name on every system, never an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", name + " " + std::string(kVersion));
}

int ParseAndRun(CLI::App& app, int argc, char** argv, const std::function<int()>& run) {
  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  // These pointers lead into the strings of arguments, which must stay unchanged until parsing is
  // over.
  std::vector<char*> utf8_argv;
  for (std::string& argument : arguments)
    utf8_argv.push_back(argument.data());
  utf8_argv.push_back(nullptr);
  try {
    app.parse(static_cast<int>(arguments.size()), utf8_argv.data());
    return run();
  } catch (const CLI::Success& e) {
    // Success derives from ParseError, so it has to be caught first; otherwise --help would exit
    // with 2.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own code gives way to kExitUsage.
    app.exit(e);
    return kExitUsage;
  } catch (const UsageError& e) {
    WriteUtf8(stderr, std::string(e.what()) + "\n");
    return kExitUsage;
  } catch (const ErrorReport& e) {
    SayError(e.Text());
    return kExitError;
  }
}

}  // namespace journex::cli
