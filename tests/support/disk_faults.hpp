// Disk faults for tests of the commands that write files, chosen so that
// the superuser meets them too (CI runs the tests as root, and permission
// bits stop no write of root's): a file-size limit, a full file system, a
// folder that takes no new file, a read-only folder, and a target name that
// is a folder. The faults that need a file system of their own mount a
// small tmpfs in a private mount namespace of a child process; where the
// system does not allow that, those cases are skipped.
//
// A command runs in a forked child with the fault set up there; the child
// checks what it must and sends back a report: empty when every check held.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/line_io.hpp"
#include "base/text.hpp"
#include "support/test_support.hpp"

namespace journex::test {

// What a child process did: its report, and how it ended.
struct ChildEnd {
  std::string report;
  bool exited = false;
  int status = -1;  // exit status when `exited`
  int signal = 0;   // the signal that ended it otherwise
};

// Runs `body` in a forked child and waits for it; the text `body` returns
// is the child's report.
inline ChildEnd RunInChild(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0)
    return {"cannot make a pipe", false, -1, 0};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("exception: ") + e.what();
    }
    const char* data = report.data();
    std::size_t left = report.size();
    while (left > 0) {
      const ssize_t n = ::write(pipe_fds[1], data, left);
      if (n <= 0)
        break;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  ChildEnd end;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    end.report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

// Every file in a folder (not below it) with its bytes; a folder inside it
// reads as "<folder>".
inline std::map<std::string, std::string> FolderContents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      contents[name] = "<folder>";
      continue;
    }
    std::string bytes;
    if (std::FILE* f = std::fopen(entry.path().c_str(), "rb")) {
      char buffer[4096];
      std::size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
      std::fclose(f);
    }
    contents[name] = bytes;
  }
  return contents;
}

// The checks of a child, collected into its report.
class Checks {
 public:
  void Expect(bool holds, const std::string& what) {
    if (!holds)
      report_ += what + "\n";
  }
  const std::string& Report() const { return report_; }

 private:
  std::string report_;
};

// The report of a child that could not set up its fault on this system.
inline const std::string kSkipped = "skipped: ";

// In the child: a private mount namespace with a tmpfs of `bytes` and at
// most `inodes` entries mounted on `dir` (which must exist). False when the
// system does not allow it (no privilege to mount, as in many containers).
inline bool MountSmallTmpfs(const std::filesystem::path& dir, std::size_t bytes,
                            std::size_t inodes) {
  if (::unshare(CLONE_NEWNS) != 0)
    return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  const std::string options =
      "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0755";
  return ::mount("journex-test", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// In the child: `dir` becomes read-only for everyone, the superuser
// included (a read-only bind mount in a private mount namespace).
inline bool MakeFolderReadOnly(const std::filesystem::path& dir) {
  if (::unshare(CLONE_NEWNS) != 0)
    return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return false;
  return ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// In the child: fills the file system of `dir` until not one more byte
// (`what` "space") or not one more file (`what` "files") fits.
inline void FillFileSystem(const std::filesystem::path& dir, const std::string& what) {
  if (what == "space") {
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    return;
  }
  for (int i = 0;; ++i) {
    const int fd =
        ::open((dir / ("f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
      break;
    ::close(fd);
  }
}

// In the child: no file written from now on may grow beyond `bytes`.
inline void LimitFileSize(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

enum class DiskFault {
  kFileSizeLimit,   // the process may not make a file larger than a limit
  kFullDisk,        // the file system has not one more byte free
  kNoNewFiles,      // the folder's file system takes no new file
  kReadOnlyFolder,  // the folder is on a read-only mount
  kNameIsFolder,    // the name to write is taken by a folder
};

inline const char* FaultName(DiskFault fault) {
  switch (fault) {
    case DiskFault::kFileSizeLimit:
      return "file-size limit";
    case DiskFault::kFullDisk:
      return "full disk";
    case DiskFault::kNoNewFiles:
      return "folder takes no new file";
    case DiskFault::kReadOnlyFolder:
      return "read-only folder";
    case DiskFault::kNameIsFolder:
      return "name is a folder";
  }
  return "";
}

// What the user was shown when the command ended.
struct CommandOutcome {
  bool success = false;  // reported as done (a completion status, no error)
  std::string shown;     // the error report or message shown otherwise
  std::string failures;  // the scenario's own checks that did not hold
};

// A command that writes files into one folder.
struct WriteScenario {
  // The names it writes, in the order it writes them.
  std::vector<std::string> files;
  // Writes the files as they are before the command runs.
  std::function<void(const std::filesystem::path& dir)> prepare;
  // Runs the command on `dir`, where writing `files[failing]` fails (-1:
  // nothing fails), and checks what is its own to check.
  std::function<CommandOutcome(const std::filesystem::path& dir, int failing)> run;
  // Whether the text shown names the file (true by default).
  std::function<bool(const std::string& shown, const std::string& file)> names = {};
  // The command runs in this process, which first does what the programs
  // do at start-up; false for a command that starts a program of the
  // project, which must do so itself.
  bool in_process = true;
};

// Runs the scenario with `fault` making the write of `files[failing]` fail,
// in a child process, and returns the checks that did not hold, or a text
// starting with kSkipped. Checks: the outcome is not reported as success;
// the text shown names the file; the files written before it hold their
// new content; that file and the ones after it are byte-identical to what
// they were; and nothing else in the folder changed (no temporary file is
// left behind).
inline std::string RunWithDiskFault(const WriteScenario& scenario, DiskFault fault, int failing,
                                    const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  // The new contents, from a run without a fault in a folder of its own.
  const fs::path clean = dir / "clean";
  fs::create_directory(clean);
  scenario.prepare(clean);
  const CommandOutcome clean_outcome = scenario.run(clean, -1);
  if (!clean_outcome.success || !clean_outcome.failures.empty())
    return "the command fails without a fault: " + clean_outcome.shown + clean_outcome.failures;
  const auto written = FolderContents(clean);
  fs::remove_all(clean);
  const fs::path work = dir / "work";
  fs::create_directory(work);

  const ChildEnd end = RunInChild([&]() -> std::string {
    const std::size_t page = 4096;
    switch (fault) {
      case DiskFault::kFullDisk:
        if (!MountSmallTmpfs(work, 64 * page, 256))
          return kSkipped + "cannot mount a tmpfs here";
        scenario.prepare(work);
        FillFileSystem(work, "space");
        if (failing > 0) {
          // Room for the files before the failing one, which replace files
          // no larger than themselves.
          std::size_t pages = 0;
          for (int i = 0; i < failing; ++i)
            pages = std::max(pages, (written.at(scenario.files[i]).size() + page - 1) / page);
          std::filesystem::resize_file(work / "filler",
                                       std::filesystem::file_size(work / "filler") - pages * page);
        }
        break;
      case DiskFault::kNoNewFiles:
        if (!MountSmallTmpfs(work, 64 * page, 16))
          return kSkipped + "cannot mount a tmpfs here";
        scenario.prepare(work);
        FillFileSystem(work, "files");
        break;
      case DiskFault::kReadOnlyFolder:
        scenario.prepare(work);
        if (!MakeFolderReadOnly(work))
          return kSkipped + "cannot mount here";
        break;
      case DiskFault::kNameIsFolder: {
        scenario.prepare(work);
        const fs::path taken = work / scenario.files[static_cast<std::size_t>(failing)];
        fs::remove(taken);
        fs::create_directory(taken);
        break;
      }
      case DiskFault::kFileSizeLimit: {
        scenario.prepare(work);
        // Room for the files before the failing one, not for that one.
        std::size_t room = 0;
        for (int i = 0; i < failing; ++i)
          room = std::max(room, written.at(scenario.files[i]).size());
        const std::size_t needed = written.at(scenario.files[failing]).size();
        if (room >= needed)
          return "the files do not grow in the order they are written; no limit fits";
        if (scenario.in_process)
          IgnoreFileSizeLimitSignal();  // as the programs do at start-up
        LimitFileSize(room);
        break;
      }
    }
    const auto before = FolderContents(work);
    const CommandOutcome outcome = scenario.run(work, failing);
    const auto after = FolderContents(work);

    Checks checks;
    const std::string& file = scenario.files[static_cast<std::size_t>(failing)];
    checks.Expect(!outcome.success, "the outcome is reported as success");
    const bool named = scenario.names ? scenario.names(outcome.shown, file)
                                      : outcome.shown.find(file) != std::string::npos;
    checks.Expect(named, "the text shown does not name " + file + ": " + ToUtf8(outcome.shown));
    checks.Expect(outcome.failures.empty(), outcome.failures);
    auto expected = before;
    for (int i = 0; i < failing; ++i)
      expected[scenario.files[i]] = written.at(scenario.files[i]);
    for (const auto& [name, bytes] : after) {
      if (!expected.count(name))
        checks.Expect(false, "left behind: " + name);
      else if (expected[name] != bytes)
        checks.Expect(false, name + (before.at(name) == bytes ? " was not written" : " changed"));
    }
    for (const auto& [name, bytes] : expected)
      checks.Expect(after.count(name) != 0, "gone: " + name);
    return checks.Report();
  });
  if (!end.exited || end.status != 0)
    return "the child ended abnormally (signal " + std::to_string(end.signal) + ")\n" + end.report;
  return end.report;
}

// Runs the scenario under every fault, with each of its files failing in
// turn where the fault can single it out, and expects every check to hold.
// Faults this system cannot set up are reported as skipped.
inline void ExpectSafeUnderDiskFaults(const WriteScenario& scenario) {
  const int files = static_cast<int>(scenario.files.size());
  struct Case {
    DiskFault fault;
    int failing;
  };
  std::vector<Case> cases;
  for (int i = 0; i < files; ++i) {
    cases.push_back({DiskFault::kFileSizeLimit, i});
    cases.push_back({DiskFault::kNameIsFolder, i});
  }
  cases.push_back({DiskFault::kFullDisk, 0});
  if (files > 1)
    cases.push_back({DiskFault::kFullDisk, 1});
  cases.push_back({DiskFault::kNoNewFiles, 0});
  cases.push_back({DiskFault::kReadOnlyFolder, 0});
  for (const Case& c : cases) {
    const std::string what = std::string(FaultName(c.fault)) + ", writing " +
                             scenario.files[static_cast<std::size_t>(c.failing)];
    TempDir dir;
    const std::string report = RunWithDiskFault(scenario, c.fault, c.failing, dir.path());
    if (report.rfind(kSkipped, 0) == 0) {
      std::printf("[  SKIPPED ] %s: %s\n", what.c_str(), report.c_str());
      continue;
    }
    EXPECT_EQ(report, "") << what;
  }
}

}  // namespace journex::test
