// The safe writer's steps on POSIX systems: a new file beside the target,
// written and flushed with fsync; renamed over the target; the rename
// itself made durable by flushing the folder. On Linux the disk
// starts writing each few megabytes as soon as they are handed over, so
// that the final fsync of a large file waits only for its last part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "files/safe_writer.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// Asks the system to start writing [from, to) to the disk once a few
// megabytes have gathered since the last request; it does not wait. Only a
// hint: fsync still decides whether the file is on the disk.
void StartWritingBack(int fd, std::uint64_t& from, std::uint64_t to) {
#ifdef __linux__
  constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;
  if (to - from < kWriteBehind)
    return;
  ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from),
                    SYNC_FILE_RANGE_WRITE);
  from = to;
#else
  (void)fd;
  (void)from;
  (void)to;
#endif
}

}  // namespace

bool WriteNewFile(const fs::path& temp, const fs::path& target,
                  const std::function<void(const FileWrite& write)>& produce, SystemError& error) {
  mode_t mode = 0666;
  struct stat existing {};
  const bool had_target = ::stat(target.c_str(), &existing) == 0;
  if (had_target)
    mode = existing.st_mode & 07777;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = LastSystemError();
    return false;
  }
  bool ok = true;
  // The first failure's code is the one told.
  const auto failed = [&ok, &error] {
    if (ok)
      error = LastSystemError();
    ok = false;
  };
  if (had_target && ::fchmod(fd, mode) != 0)
    failed();
  std::uint64_t written_total = 0;
  std::uint64_t flushing_from = 0;
  const FileWrite write = [fd, &written_total, &flushing_from](std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0) {
        if (errno == EINTR)
          continue;
        throw FileWriteFailed{LastSystemError()};
      }
      data += written;
      left -= static_cast<std::size_t>(written);
      written_total += static_cast<std::uint64_t>(written);
    }
    StartWritingBack(fd, flushing_from, written_total);
  };
  try {
    if (ok)
      produce(write);
  } catch (const FileWriteFailed& failure) {
    error = failure.error;
    ok = false;
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (ok && ::fsync(fd) != 0)
    failed();
  if (::close(fd) != 0)
    failed();
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

bool PutInPlace(const fs::path& temp, const fs::path& target, SystemError& error) {
  if (::rename(temp.c_str(), target.c_str()) == 0)
    return true;
  error = LastSystemError();
  ::unlink(temp.c_str());
  return false;
}

void FlushFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace journex
