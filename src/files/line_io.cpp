#include "files/line_io.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "base/error.hpp"
#include "base/large_pages.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/byte_scanner.hpp"

namespace journex {
namespace fs = std::filesystem;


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
std::size_t EachLine(std::string_view text, Line line, ArrivingText* arriving = nullptr) {
  std::size_t start = 0;
  std::size_t count = 0;
  // While the text arrives, `text` ends after a whole line: a line begun
  // in it ends in it.
  for (;;) {
    ByteScanner<'\r', '\n', '\0'> scanner(text, start);
    while (start < text.size()) {
      const std::size_t at = scanner.Next();
      if (at < text.size() && text[at] == '\0' && at == start)
        return start;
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
    if (arriving == nullptr || arriving->Whole())
      return start;
    text = arriving->WholeLines(text.size());
  }
}

}  // namespace

TextLines::TextLines(std::string_view text) : text_(text) {
  List(nullptr);
}

TextLines::TextLines(ArrivingText& text) : text_(text.WholeLines()) {
  List(&text);
  text_ = text.WholeLines();
}

void TextLines::List(ArrivingText* arriving) {
  const std::size_t size = arriving != nullptr ? arriving->ExpectedSize() : text_.size();
  if (std::max(size, text_.size()) > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("TextLines: a text of 4 GB or more");
  // Room for lines of sixteen bytes and more (an event line is about
  // seventy) taken at once: a list grown step by step would be copied and
  // its fresh memory touched again at every step. The pages not reached
  // are never touched.
  starts_.reserve(std::min(size / 16 + 2, kMaxFileLines + 1));
  const std::size_t after_last = EachLine(
      text_,
      [this](std::size_t start, std::size_t) {
        starts_.push_back(static_cast<std::uint32_t>(start));
      },
      arriving);
  starts_.push_back(static_cast<std::uint32_t>(after_last));
}

Lines ReadLines(const fs::path& path, std::uintmax_t max_bytes) {
  const LargeText bytes = ReadFileText(path, max_bytes);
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
