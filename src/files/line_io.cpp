#include "files/line_io.hpp"

#include <atomic>
#include <cstdio>
#include <system_error>

#include "journal/error.hpp"
#include "journal/platform.hpp"
#include "journal/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailWrite(const fs::path& path) {
  throw ErrorReport(Ru("Ошибка: не удается записать файл \"") + PathText(path) + "\".");
}

fs::path TemporaryNameBeside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  // Unique per process and per write, so that two programs saving beside
  // each other never share one.
  fs::path name = ".";
  name += target.filename();
  name += ".tmp-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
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

std::string ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  std::FILE* file = fs::is_directory(path, ec) ? nullptr : OpenFile(path, "rb");
  if (file == nullptr)
    FailRead(path);
  std::string bytes;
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
  std::error_code ec;
  fs::path target = requested;
  // Write through a link to the file it names rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec)
      FailWrite(requested);
  }
  // A name that an earlier program with this process's id left behind is
  // passed over.
  fs::path temp = TemporaryNameBeside(target);
  for (int tries = 0; tries < 100 && fs::exists(fs::symlink_status(temp, ec)); ++tries)
    temp = TemporaryNameBeside(target);
  if (!ReplaceFileContents(temp, target, bytes))
    FailWrite(requested);
}

void WriteLines(const fs::path& path, const Lines& lines) {
  WriteFileSafely(path, JoinLines(lines));
}

std::string PathText(const fs::path& path) {
  return ToCp1251(Utf8FromPath(path));
}

}  // namespace journex
