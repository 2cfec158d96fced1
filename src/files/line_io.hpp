// Reading and writing whole files as lists of lines. Every line written is
// followed by CR LF; on reading, CR LF, a lone CR or a lone LF ends a line,
// a last line without an end is still a line, and reading stops at the
// first NUL byte. Every file is written through WriteFileSafely, so a failed
// or interrupted write leaves the previous file intact.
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

// The lines SplitLineViews gives, listed by where each begins in the text
// (four bytes a line instead of a view's sixteen): a line ends where the
// next begins, less its line end. The text must outlive the list and be
// under 4 GB; LineLimitReached beyond kMaxFileLines lines.
class ArrivingText;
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

// A file's text as it arrives: a large file is read on a thread of its own
// while its reader works on the lines that are already there; a small one
// is read at once. The text holds what ReadFileText would give.
class ArrivingText {
 public:
  // A text that is already whole.
  explicit ArrivingText(std::shared_ptr<const LargeText> whole);
  // Starts reading `path`: ErrorReport naming the file, as ReadFileText,
  // when it cannot be opened or is larger than `max_bytes`.
  explicit ArrivingText(const std::filesystem::path& path,
                        std::uintmax_t max_bytes = kMaxJournalFileBytes);
  ArrivingText(const ArrivingText&) = delete;
  ArrivingText& operator=(const ArrivingText&) = delete;
  // Stops the reading thread.
  ~ArrivingText();

  // The text, which grows as it arrives: whoever keeps it sees its size
  // grow whenever WholeLines() is called, and nothing else changes it.
  std::shared_ptr<const LargeText> Text() const { return shared_; }
  // The text up to the last LF that has arrived; the whole text once the
  // file has ended. Waits until it holds more than `known` bytes, unless
  // the text is whole. ErrorReport naming the file when reading failed.
  std::string_view WholeLines(std::size_t known = 0);
  // Whether WholeLines() is the whole text.
  bool Whole() const { return whole_; }
  // The size the text is expected to reach (its file's size when reading
  // began): room to reserve for what is made of it.
  std::size_t ExpectedSize() const { return expected_; }
  // WholeLines() once it holds `count` LFs or is whole.
  std::string_view WaitForLines(std::size_t count);

 private:
  class Reader;
  std::shared_ptr<const LargeText> shared_;
  LargeText* growing_ = nullptr;  // the same text, while it arrives
  std::unique_ptr<Reader> reader_;
  std::FILE* file_ = nullptr;  // read by reader_ until it ends
  std::filesystem::path path_;
  std::uintmax_t max_bytes_ = 0;
  std::size_t expected_ = 0;
  std::size_t searched_ = 0;   // arrived bytes looked at for an LF
  std::size_t lines_end_ = 0;  // just after the last LF among them
  bool whole_ = true;
};

void WriteLines(const std::filesystem::path& path, const Lines& lines);

}  // namespace journex
