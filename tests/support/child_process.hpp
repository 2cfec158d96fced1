// Child processes for the tests: a program of the project run with its
// output in a file, and the simulated panel on a pseudo-terminal of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace journex::test {

// A child process with its standard output and error in a file.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::filesystem::path& output) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      std::vector<char*> argv;
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void Signal(int signal) const { ::kill(pid_, signal); }
  // The exit status, or -1 when it has not ended in time (it is then killed).
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The simulator on a pseudo-terminal of its own, and the PC side's device.
// The image it sends is saved as "sent.bin" in `dir`.
struct SimulatorOnPty {
  std::unique_ptr<Process> process;
  std::string device;
  // The device held open while the simulator is kept: once the simulator
  // ends, the system would otherwise give the device's number to the next
  // pseudo-terminal made, and a later open of this path (the window's
  // random reads do that) would reach another test's line.
  std::shared_ptr<int> held;
};

inline SimulatorOnPty StartSimulatorOnPty(const std::string& simulator, const TempDir& dir,
                                          std::vector<std::string> args) {
  args.insert(args.begin(), {simulator, "--pty", "--save-image", (dir / "sent.bin").string()});
  SimulatorOnPty sim{std::make_unique<Process>(args, dir / "sim.txt"), {}, {}};
  WaitFor([&] {
    const std::string out = FileText(dir / "sim.txt");
    const auto end = out.find('\n');
    if (end != std::string::npos)
      sim.device = out.substr(0, end);
    return !sim.device.empty();
  });
  if (!sim.device.empty()) {
    const int fd = ::open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
      sim.held = std::shared_ptr<int>(new int(fd), [](const int* held) {
        ::close(*held);
        delete held;
      });
  }
  return sim;
}

}  // namespace journex::test
