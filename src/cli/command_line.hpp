// What a command-line program of the project does around its options: the
// arguments as UTF-8 on every system, parsing, and the exit code of a usage
// error, an error report or a finished run.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
class Option;
}

namespace journex::cli {

// A program of `name` ("journex-cli") with `description`: names such as
// /tmp/x.mes are never taken for options, and --version prints the
// project's version.
void SetUpCommandLine(CLI::App& app, const std::string& name);

// Parses the program's arguments into `app`, then runs `run` (its exit
// code). --help and --version exit 0, bad options 2 (the message in
// Russian, and which help to read), an error report that reaches here 3.
int ParseAndRun(CLI::App& app, int argc, char** argv, const std::function<int()>& run);

// The description of `option` made by `text` only when a help is printed:
// a long one (a list of every event's texts, say) is not made at every
// run that never shows it.
void DescribeOnHelp(CLI::Option* option, std::string (*text)());

// A message of the command-line parser in Russian, the option names and
// values it quotes kept (UTF-8).
std::string RussianUsageMessage(const std::string& message);

}  // namespace journex::cli
