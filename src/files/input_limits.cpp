#include "files/input_limits.hpp"

#include <algorithm>

#include "files/line_io.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {

void CheckFileSize(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t limit) {
  if (size <= limit)
    return;
  throw ErrorReport(Ru("Ошибка: файл \"") + PathText(path) +
                    Ru("\" слишком большой - программа читает такие файлы не больше ") +
                    Decimal(static_cast<long long>(limit)) + Ru(" байт."));
}

std::size_t CountLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::size_t lines = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    ++lines;
    const std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos)
      break;
    const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    i = end + (crlf ? 2 : 1);
  }
  return lines;
}

void CheckLineCount(const std::filesystem::path& path, std::string_view bytes) {
  // A line takes at least one byte but the last, so a short text holds few
  // lines.
  if (bytes.size() < kMaxFileLines)
    return;
  // Every line but the last ends in CR or LF: when there are few of those,
  // there are few lines, and the exact count is not needed.
  const auto ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                             std::count(bytes.begin(), bytes.end(), '\r'));
  if (ends < kMaxFileLines || CountLines(bytes) <= kMaxFileLines)
    return;
  throw LineLimitError(path);
}

namespace {

std::string LineLimitText(const std::string& name) {
  return Ru("Ошибка: в файле ") + name + Ru("больше ") +
         Decimal(static_cast<long long>(kMaxFileLines)) +
         Ru(" строк - программа не читает такие файлы.");
}

}  // namespace

LineLimitReached::LineLimitReached() : ErrorReport(LineLimitText("")) {}

ErrorReport LineLimitError(const std::filesystem::path& path) {
  return ErrorReport(LineLimitText("\"" + PathText(path) + "\" "));
}

}  // namespace journex
