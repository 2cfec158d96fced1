// The lines of a text, and whole files as lists of lines. Every line
// written is followed by CR LF; on reading, CR LF, a lone CR or a lone LF
// ends a line, a last line without an end is still a line, and reading
// stops at the first NUL byte. Every file is written through
// WriteFileSafely, so a failed or interrupted write leaves the previous
// file intact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_pages.hpp"
#include "base/platform.hpp"
#include "files/file_reader.hpp"
#include "files/input_limits.hpp"
#include "files/safe_writer.hpp"

namespace journex {

using Lines = std::vector<std::string>;
// Lines as views into a text that someone else keeps.
using LineViews = std::vector<std::string_view, LargePageAllocator<std::string_view>>;

// Walks the lines of a text in one pass, as views into it. The text ends
// at its first NUL byte.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text);
  // The next line; false when there is none.
  bool Next(std::string_view& line);
  // The text from the next line on.
  std::string_view Rest() const {
    return std::string_view(at_, static_cast<std::size_t>(end_ - at_));
  }

 private:
  const char* at_;
  const char* end_;
  const char* lf_ = nullptr;  // the next LF at or after at_, or end_
  const char* cr_ = nullptr;  // the next CR at or after at_, or end_
};

Lines SplitLines(std::string_view bytes);

// The lines LineCursor gives, listed by where each begins in the text
// (four bytes a line instead of a view's sixteen): a line ends where the
// next begins, less its line end. The text must outlive the list and be
// under 4 GB; LineLimitReached beyond kMaxFileLines lines.
class TextLines {
 public:
  explicit TextLines(std::string_view text);
  // The lines of a text as it arrives: listed while the rest is read, the
  // list is whole once the text is.
  explicit TextLines(ArrivingText& text);
  std::size_t size() const { return starts_.size() - 1; }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = starts_[i];
    std::size_t end = starts_[i + 1];
    if (end > begin && text_[end - 1] == '\n')
      --end;
    if (end > begin && text_[end - 1] == '\r')
      --end;
    return text_.substr(begin, end - begin);
  }

 private:
  void List(ArrivingText* arriving);

  std::string_view text_;
  // Where each line begins, and one more: where a line after the last
  // would begin (or where the last ends, when nothing ends it).
  std::vector<std::uint32_t, LargePageAllocator<std::uint32_t, LargeUse::kGrown>> starts_;
};

// The file's lines; ErrorReport naming the file when it cannot be read, is
// larger than `max_bytes` or holds more than kMaxFileLines lines.
Lines ReadLines(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxJournalFileBytes);
void WriteLines(const std::filesystem::path& path, const Lines& lines);

}  // namespace journex
