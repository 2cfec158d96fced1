// Runs a program of the project as a user would from a shell, with no
// terminal on standard input, and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace journex::test {

struct ProgramResult {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program` with `args` in `workdir` (the current folder when empty).
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& workdir = {}) {
  std::string command;
  if (!workdir.empty())
    command = "cd " + ShellQuote(workdir.string()) + " && ";
  command += ShellQuote(program);
  for (const auto& a : args)
    command += " " + ShellQuote(a);
  command += " </dev/null 2>&1";
  ProgramResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace journex::test
