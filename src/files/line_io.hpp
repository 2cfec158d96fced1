// Reading and writing whole files as lists of lines. Every line written is
// followed by CR LF; on reading, CR LF, a lone CR or a lone LF ends a line,
// a last line without an end is still a line, and reading stops at the
// first NUL byte. Every file is written through WriteFileSafely, so a failed
// or interrupted write leaves the previous file intact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_pages.hpp"
#include "base/platform.hpp"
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
LineViews SplitLineViews(std::string_view bytes);

// The whole content of a file; ErrorReport naming the file when it cannot
// be read, or holds more than `max_bytes` (checked before reading, and
// again while reading a file that grows). ReadLines also refuses a file of
// more than kMaxFileLines lines (input_limits.hpp).
std::string ReadFileBytes(const std::filesystem::path& path,
                          std::uintmax_t max_bytes = kMaxJournalFileBytes);
// The same in memory made for large texts (large_pages.hpp), for a text
// that is kept: an opened journal, a chosen archive.
LargeText ReadFileText(const std::filesystem::path& path,
                       std::uintmax_t max_bytes = kMaxJournalFileBytes);
Lines ReadLines(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxJournalFileBytes);

void WriteLines(const std::filesystem::path& path, const Lines& lines);

}  // namespace journex
