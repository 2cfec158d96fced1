// The platform layer on POSIX systems, where names and terminals carry
// UTF-8 bytes as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "journal/platform.hpp"
#include "journal/safe_write_hook.hpp"

namespace journex {
namespace fs = std::filesystem;

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

// Writes a new file beside the old one and renames it over the target, so that a reader finds
// either the old or the new content. Both paths must lie on one file system for the rename to
// work. On failure the target stays as it was.
bool ReplaceFileContents(const fs::path& temp, const fs::path& target,
                         const std::function<void(const FileWrite& write)>& produce) {
  mode_t mode = 0666;
  struct stat existing {};
  const bool had_target = ::stat(target.c_str(), &existing) == 0;
  if (had_target)
    mode = existing.st_mode & 07777;
  // O_EXCL makes an already existing temporary file an error, and that file is left untouched.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = true;
  // The mode given to open is narrowed by the umask, so the target's permissions are set
  // explicitly.
  if (had_target)
    ok = ::fchmod(fd, mode) == 0;
  const FileWrite write = [fd](std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      // write may take only part of the bytes or be interrupted by a signal; the loop goes on with
      // the rest.
      const ssize_t written = ::write(fd, data, left);
      if (written < 0) {
        if (errno == EINTR)
          continue;
        throw FileWriteFailed{};
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  };
  try {
    if (ok)
      produce(write);
  } catch (const FileWriteFailed&) {
    ok = false;
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    // Errors other than a failed write reach the caller, after the temporary file is removed.
    throw;
  }
  // The data must be on disk before the rename, or a crash could leave the new name with
  // incomplete content.
  if (ok)
    ok = ::fsync(fd) == 0;
  if (::close(fd) != 0)
    ok = false;
  if (ok && testing::before_replacing_file != nullptr)
    testing::before_replacing_file(target);
  if (ok)
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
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

// Gives nullopt at the end of input; a last line without a line break is still returned.
std::optional<std::string> ReadUtf8Line() {
  std::string line;
  if (!std::getline(std::cin, line))
    return std::nullopt;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

namespace {

// The handler may touch only lock-free atomics, so it reaches the flag through this pointer.
std::atomic<std::atomic<bool>*> interrupt_flag{nullptr};
struct sigaction old_int {};
struct sigaction old_term {};

extern "C" void OnInterrupt(int) {
  if (std::atomic<bool>* flag = interrupt_flag.load())
    flag->store(true);
}

}  // namespace

// The flag is set before the handlers can run and must outlive this object. The saved actions are
// file-wide, so only one catcher may exist at a time.
InterruptCatcher::InterruptCatcher(std::atomic<bool>& flag) {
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
