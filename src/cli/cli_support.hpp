// Shared pieces of the command-line tool: exit codes and how a command's
// outcome becomes one, the usage error a command raises for bad arguments,
// and the session every subcommand runs its commands on. Arguments are
// UTF-8; a name given as an argument becomes a path through PathFromUtf8
// only.
#pragma once

#include <stdexcept>
#include <string>

#include "commands/journal_commands.hpp"
#include "terminal_dialogs.hpp"

namespace CLI {
class App;
}

namespace journex::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitRefused = 1,  // a refusal or an outcome message of the program
  kExitUsage = 2,
  kExitError = 3,  // an error report (file, conversion, index)
};

// The exit code of a command's outcome: done 0, refused or cancelled 1, an
// error report 3.
int ExitCodeOf(Outcome outcome);
// Runs `steps` one after another while each is done; the exit code of the
// first that is not, or 0.
int RunInTurn(std::initializer_list<std::function<Outcome()>> steps);

// A Windows-1251 text as a line of UTF-8 on standard error.
void SayError(const std::string& cp1251);

// Bad arguments found after parsing (exit 2). The text is UTF-8.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A subcommand's session: the journal and report tables, the terminal's
// dialogs and the commands over both.
struct CliSession {
  explicit CliSession(bool yes = false);
  Session session;
  TerminalDialogs dialogs;
  Commands commands;
};

// A command registers itself on the app; its callback stores the exit code.
using CommandRegistrar = void (*)(CLI::App& app, int& exit_code);

void AddDecodeCommand(CLI::App& app, int& exit_code);
void AddReportCommand(CLI::App& app, int& exit_code);
void AddFilterCommand(CLI::App& app, int& exit_code);
void AddSyncCommand(CLI::App& app, int& exit_code);
void AddExportCommand(CLI::App& app, int& exit_code);
void AddStatsCommand(CLI::App& app, int& exit_code);
void AddSiteCommand(CLI::App& app, int& exit_code);
void AddDbCommand(CLI::App& app, int& exit_code);
void AddHistoryCommand(CLI::App& app, int& exit_code);
void AddReadCommand(CLI::App& app, int& exit_code);  // with a serial port adapter only

}  // namespace journex::cli
