// Shared pieces of the command-line tool: exit codes, terminal output in
// UTF-8, and the usage error a command raises for bad arguments. Arguments
// are UTF-8; a name given as an argument becomes a path through
// PathFromUtf8 only.
#pragma once

#include <filesystem>

#include <stdexcept>
#include <string>
#include "journal/image.hpp"

namespace CLI {
class App;
}

namespace journex {
class JournalTable;
}

namespace journex::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitRefused = 1,  // a refusal or an outcome message of the program
  kExitUsage = 2,
  kExitError = 3,  // an error report (file, conversion, index)
};

// Bad arguments found after parsing (exit 2). The text is UTF-8.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Prints a Windows-1251 text as a line of UTF-8 on standard output (as
// characters on a console).
void Say(const std::string& cp1251);
// The same on standard error.
void SayError(const std::string& cp1251);

// Opens a journal file into `journal` as the Open command does. On a file
// that does not exist or is rejected it prints the program's text and
// returns false (the command then exits with kExitRefused).
bool OpenJournalForCommand(const std::filesystem::path& path, journex::JournalTable& journal);

// Decodes a journal image into a cleared journal table and prints what
// the decoder reports (events beyond the image, a non-standard journal).
// kExitOk, or kExitRefused when it reported anything. ErrorReport passes.
int DecodeForCommand(const journex::JournalImage& image, journex::JournalTable& table);

// A command registers itself on the app; its callback stores the exit code.
using CommandRegistrar = void (*)(CLI::App& app, int& exit_code);

void AddDecodeCommand(CLI::App& app, int& exit_code);
void AddReportCommand(CLI::App& app, int& exit_code);
void AddFilterCommand(CLI::App& app, int& exit_code);
void AddSyncCommand(CLI::App& app, int& exit_code);
void AddReadCommand(CLI::App& app, int& exit_code);  // with the serial port adapter only

}  // namespace journex::cli
