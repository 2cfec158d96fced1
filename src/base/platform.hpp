// What differs between Windows and the other systems, in one place: how
// names of files, the command line and the console carry text, how a file
// is opened, and what counts as a terminal. The
// rest of the program speaks UTF-8 for names and terminal text and
// Windows-1251 for everything it stores.
//
// On Windows, names and the command line are UTF-16 and the console has a
// code page of its own; a narrow std::string or char* would pass through
// the ANSI code page and lose every character it lacks. Paths are therefore
// built from UTF-8 here and nowhere else.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace journex {

// A path from UTF-8 text (an argument, a typed or stored name).
std::filesystem::path PathFromUtf8(std::string_view utf8);
// A path as UTF-8 text.
std::string Utf8FromPath(const std::filesystem::path& path);
// A path as Windows-1251 text, for titles and messages.
std::string PathText(const std::filesystem::path& path);

// The program's arguments as UTF-8, its own name first. On Windows they are
// taken from the wide command line, whatever `argv` holds.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// std::fopen for any name.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

unsigned long CurrentProcessId();

// Standard output and error pass bytes unchanged (Windows would add a CR
// before every LF).
void UseBinaryStandardStreams();

// True when `stream` (stdin, stdout or stderr) is an interactive terminal
// or console; a file, a pipe or the null device is not.
bool IsTerminal(std::FILE* stream);

// UTF-8 text to stdout or stderr: to a console as characters, so that
// Cyrillic shows whatever its code page; elsewhere as the bytes.
void WriteUtf8(std::FILE* stream, std::string_view utf8);

// One line from standard input as UTF-8, without its line end: typed at a
// console in any code page, or bytes from elsewhere. Nothing at the end of
// the input.
std::optional<std::string> ReadUtf8Line();

// While it lives, an interrupt (Ctrl-C, Ctrl-Break, a termination request,
// a closing console) sets `flag` instead of ending the program.
class InterruptCatcher {
 public:
  explicit InterruptCatcher(std::atomic<bool>& flag);
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

}  // namespace journex
