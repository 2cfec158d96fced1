// The platform layer on POSIX systems, where names and terminals carry
// UTF-8 bytes as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "base/platform.hpp"

namespace journex {
namespace fs = std::filesystem;

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

unsigned long CurrentProcessId() {
  return static_cast<unsigned long>(::getpid());
}

void UseBinaryStandardStreams() {}

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

void WriteUtf8(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

std::optional<std::string> ReadUtf8Line() {
  std::string line;
  if (!std::getline(std::cin, line))
    return std::nullopt;
  // getline takes off only the line feed, so a line that ended in CR LF still carries the carriage
  // return: "yes\r" becomes "yes".
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

namespace {

std::atomic<std::atomic<bool>*> interrupt_flag{nullptr};
// There is one slot per signal, so only one InterruptCatcher may live at a time: a second would
// save OnInterrupt here as the action to restore.
struct sigaction old_int {};
struct sigaction old_term {};

// Runs in signal context, so it does no more than load a pointer and store a flag; stopping the
// work is left to the code that polls the flag.
extern "C" void OnInterrupt(int) {
  if (std::atomic<bool>* flag = interrupt_flag.load())
    flag->store(true);
}

}  // namespace

InterruptCatcher::InterruptCatcher(std::atomic<bool>& flag) {
  // The flag is published before the handlers are installed, so the first signal already finds it.
  interrupt_flag.store(&flag);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &old_int);
  ::sigaction(SIGTERM, &action, &old_term);
}

InterruptCatcher::~InterruptCatcher() {
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGTERM, &old_term, nullptr);
  interrupt_flag.store(nullptr);
}

}  // namespace journex
