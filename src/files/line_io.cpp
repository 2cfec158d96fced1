#include "files/line_io.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "files/safe_write_hook.hpp"
#include "journal/error.hpp"
#include "journal/text.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace journex {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailWrite(const fs::path& path) {
  throw ErrorReport(Ru("Ошибка: не удается записать файл \"") + PathText(path) + "\".");
}

// The temporary file's name: the target's name, hidden, with the process
// and a counter after it. The longest name most file systems take is 255
// bytes; a target's name near that length is shortened in the temporary
// name, so that every name that can be saved at all can be saved safely.
fs::path TemporaryNameBeside(const fs::path& target) {
  constexpr std::size_t kLongestName = 255;
  static std::atomic<unsigned> counter{0};
#ifndef _WIN32
  const long pid = static_cast<long>(::getpid());
#else
  const long pid = 0;
#endif
  std::string name = target.filename().string();
  const std::string suffix = ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter++);
  if (1 + name.size() + suffix.size() > kLongestName)
    name.resize(kLongestName - 1 - suffix.size());
  return target.parent_path() / ("." + name + suffix);
}

[[noreturn]] void FailRead(const fs::path& path) {
  throw ErrorReport(Ru("Ошибка: не удается прочитать файл \"") + PathText(path) + "\".");
}

}  // namespace

Lines SplitLines(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  Lines lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size())
    lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string JoinLines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& line : lines)
    size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string ReadFileBytes(const fs::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec)
      CheckFileSize(path, size, max_bytes);
  }
  std::FILE* file = fs::is_directory(path, ec) ? nullptr : std::fopen(path.string().c_str(), "rb");
  if (file == nullptr)
    FailRead(path);
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (bytes.size() + got > max_bytes) {
      std::fclose(file);
      CheckFileSize(path, bytes.size() + got, max_bytes);
    }
    bytes.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    FailRead(path);
  return bytes;
}

Lines ReadLines(const fs::path& path, std::uintmax_t max_bytes) {
  const std::string bytes = ReadFileBytes(path, max_bytes);
  CheckLineCount(path, bytes);
  return SplitLines(bytes);
}

void WriteFileSafely(const fs::path& requested, std::string_view bytes) {
  std::error_code ec;
  fs::path target = requested;
  // Write through a link to the file it names rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec)
      FailWrite(requested);
  }
  const fs::path temp = TemporaryNameBeside(target);
#ifndef _WIN32
  mode_t mode = 0666;
  struct stat existing {};
  const bool had_target = ::stat(target.c_str(), &existing) == 0;
  if (had_target)
    mode = existing.st_mode & 07777;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    FailWrite(requested);
  bool ok = true;
  if (had_target)
    ok = ::fchmod(fd, mode) == 0;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (ok && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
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
    FailWrite(requested);
  }
  // Make the rename itself durable.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#else
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      FailWrite(requested);
    }
  }
  if (testing::before_replacing_file != nullptr)
    testing::before_replacing_file(target);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    FailWrite(requested);
  }
#endif
}

void IgnoreFileSizeLimitSignal() {
#ifndef _WIN32
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void WriteLines(const fs::path& path, const Lines& lines) {
  WriteFileSafely(path, JoinLines(lines));
}

std::string PathText(const fs::path& path) {
#ifdef _WIN32
  const auto u8 = path.u8string();
  return ToCp1251(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
#else
  return ToCp1251(path.native());
#endif
}

}  // namespace journex
