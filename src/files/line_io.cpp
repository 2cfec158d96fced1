#include "files/line_io.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "journal/error.hpp"
#include "journal/large_pages.hpp"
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

fs::path TemporaryNameBeside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
#ifndef _WIN32
  const long pid = static_cast<long>(::getpid());
#else
  const long pid = 0;
#endif
  fs::path name = target.filename();
  name += ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter++);
  return target.parent_path() / ("." + name.string());
}

[[noreturn]] void FailRead(const fs::path& path) {
  throw ErrorReport(Ru("Ошибка: не удается прочитать файл \"") + PathText(path) + "\".");
}

}  // namespace

LineCursor::LineCursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

bool LineCursor::Next(std::string_view& line) {
  if (at_ == end_)
    return false;
  // The next LF and CR are looked for once each and remembered, so a text
  // with only one kind of line end is still read in one pass.
  const auto next = [this](const char* known, char c) {
    if (known != nullptr && known >= at_)
      return known;
    const void* found = std::memchr(at_, c, static_cast<std::size_t>(end_ - at_));
    return found != nullptr ? static_cast<const char*>(found) : end_;
  };
  lf_ = next(lf_, '\n');
  cr_ = next(cr_, '\r');
  const char* stop = std::min(lf_, cr_);
  // A NUL ends the text.
  if (const void* nul = std::memchr(at_, '\0', static_cast<std::size_t>(stop - at_))) {
    end_ = static_cast<const char*>(nul);
    stop = end_;
    if (at_ == end_)
      return false;
  }
  line = std::string_view(at_, static_cast<std::size_t>(stop - at_));
  if (stop == end_)
    at_ = end_;
  else if (*stop == '\r' && stop + 1 != end_ && stop[1] == '\n')
    at_ = stop + 2;
  else
    at_ = stop + 1;
  return true;
}

Lines SplitLines(std::string_view bytes) {
  Lines lines;
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line))
    lines.emplace_back(line);
  return lines;
}

LineViews SplitLineViews(std::string_view bytes) {
  LineViews lines;
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line))
    lines.push_back(line);
  return lines;
}

ByteOutput::ByteOutput(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {
  buffer_.reserve(kBlock);
}

void ByteOutput::Flush() {
  if (sink_ && !buffer_.empty()) {
    sink_(buffer_);
    buffer_.clear();
  }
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

std::string ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  std::FILE* file = fs::is_directory(path, ec) ? nullptr : std::fopen(path.string().c_str(), "rb");
  if (file == nullptr)
    FailRead(path);
  // Read straight into a string of the file's size, then whatever more
  // there is by then.
  std::string bytes;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size < bytes.max_size()) {
    bytes.reserve(static_cast<std::size_t>(size));
    PreferLargePages(bytes.data(), static_cast<std::size_t>(size));
    bytes.resize(static_cast<std::size_t>(size));
  }
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    FailRead(path);
  return bytes;
}

Lines ReadLines(const fs::path& path) {
  return SplitLines(ReadFileBytes(path));
}

void WriteFileSafely(const fs::path& requested, std::string_view bytes) {
  WriteFileSafely(requested, [bytes](ByteOutput& out) { out.Append(bytes); });
}

void WriteFileSafely(const fs::path& requested, const std::function<void(ByteOutput&)>& produce) {
  std::error_code ec;
  fs::path target = requested;
  // Write through a link to the file it names rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec)
      FailWrite(requested);
  }
  const fs::path temp = TemporaryNameBeside(target);
  // A failed write stops the producer at once.
  struct WriteFailed {};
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
  const auto write_all = [fd](std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0) {
        if (errno == EINTR)
          continue;
        throw WriteFailed{};
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  };
  try {
    if (ok) {
      ByteOutput out(write_all);
      produce(out);
      out.Flush();
    }
  } catch (const WriteFailed&) {
    ok = false;
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (ok)
    ok = ::fsync(fd) == 0;
  if (::close(fd) != 0)
    ok = false;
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
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    bool ok = static_cast<bool>(file);
    try {
      if (ok) {
        ByteOutput out([&file](std::string_view bytes) {
          if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw WriteFailed{};
        });
        produce(out);
        out.Flush();
      }
    } catch (const WriteFailed&) {
      ok = false;
    } catch (...) {
      file.close();
      fs::remove(temp, ec);
      throw;
    }
    file.flush();
    if (!ok || !file) {
      file.close();
      fs::remove(temp, ec);
      FailWrite(requested);
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    FailWrite(requested);
  }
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
