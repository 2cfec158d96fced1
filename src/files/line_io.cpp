#include "files/line_io.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "base/error.hpp"
#include "base/large_pages.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/byte_scanner.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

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

namespace {

// The lines LineCursor gives, found with one scan for the line ends and the
// NUL that ends the text: calls line(start, end) for each (LineLimitReached
// beyond kMaxFileLines) and returns where a line after the last would
// begin, or where the last ends when nothing ends it.
template <class Line>
std::size_t EachLine(std::string_view text, Line line) {
  ByteScanner<'\r', '\n', '\0'> scanner(text);
  std::size_t start = 0;
  std::size_t count = 0;
  while (start < text.size()) {
    const std::size_t at = scanner.Next();
    if (at < text.size() && text[at] == '\0' && at == start)
      break;
    if (count++ == kMaxFileLines)
      throw LineLimitReached();
    line(start, at);
    if (at == text.size() || text[at] == '\0')
      return at;
    start = at + 1;
    if (text[at] == '\r' && start < text.size() && text[start] == '\n') {
      scanner.Next();  // the LF of this CR LF
      ++start;
    }
  }
  return start;
}

}  // namespace

LineViews SplitLineViews(std::string_view bytes) {
  LineViews lines;
  // Room for lines of sixteen bytes and more (an event line is about
  // seventy) taken at once: a list grown step by step would be copied and
  // its fresh memory touched again at every step.
  lines.reserve(std::min(bytes.size() / 16 + 1, kMaxFileLines + 1));
  EachLine(bytes, [&lines, bytes](std::size_t start, std::size_t end) {
    lines.push_back(bytes.substr(start, end - start));
  });
  return lines;
}

TextLines::TextLines(std::string_view text) : text_(text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("TextLines: a text of 4 GB or more");
  // Room for lines of sixteen bytes and more, as SplitLineViews takes; the
  // pages not reached are never touched.
  starts_.reserve(std::min(text.size() / 16 + 2, kMaxFileLines + 1));
  const std::size_t after_last = EachLine(text, [this](std::size_t start, std::size_t) {
    starts_.push_back(static_cast<std::uint32_t>(start));
  });
  starts_.push_back(static_cast<std::uint32_t>(after_last));
}

namespace {

template <class Text>
Text ReadWholeFile(const fs::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec)
      CheckFileSize(path, size, max_bytes);
  }
  std::FILE* file = fs::is_directory(path, ec) ? nullptr : OpenFile(path, "rb");
  if (file == nullptr)
    FailRead(path);
  // Read in blocks into a string with room for the file's size: each block
  // is copied while it is still in the processor's cache, and the string's
  // memory is written once (a string made the file's size first would be
  // filled with zeros and then overwritten).
  Text bytes;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size < bytes.max_size())
    bytes.reserve(static_cast<std::size_t>(size));
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  std::size_t got = 0;
  while ((got = std::fread(block.get(), 1, kBlock, file)) > 0) {
    if (bytes.size() + got > max_bytes) {
      std::fclose(file);
      CheckFileSize(path, bytes.size() + got, max_bytes);
    }
    bytes.append(block.get(), got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    FailRead(path);
  return bytes;
}

}  // namespace

std::string ReadFileBytes(const fs::path& path, std::uintmax_t max_bytes) {
  return ReadWholeFile<std::string>(path, max_bytes);
}

LargeText ReadFileText(const fs::path& path, std::uintmax_t max_bytes) {
  return ReadWholeFile<LargeText>(path, max_bytes);
}

Lines ReadLines(const fs::path& path, std::uintmax_t max_bytes) {
  const std::string bytes = ReadFileBytes(path, max_bytes);
  CheckLineCount(path, bytes);
  return SplitLines(bytes);
}

void WriteLines(const fs::path& path, const Lines& lines) {
  WriteFileSafely(path, [&lines](ByteOutput& out) {
    for (const std::string& line : lines)
      out.AppendLine(line);
  });
}

}  // namespace journex
