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

#include "files/input_limits.hpp"

namespace journex {

using Lines = std::vector<std::string>;
// Lines as views into a text that someone else keeps.
using LineViews = std::vector<std::string_view>;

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
std::string JoinLines(const Lines& lines);

// The bytes of a file on their way out. Written to a file, they are handed
// on in blocks as they come, so a large file is never held whole; without
// a file they are gathered in Text().
class ByteOutput {
 public:
  ByteOutput() = default;
  explicit ByteOutput(std::function<void(std::string_view)> sink);
  ByteOutput(const ByteOutput&) = delete;
  ByteOutput& operator=(const ByteOutput&) = delete;

  void Append(std::string_view bytes) {
    if (sink_ && buffer_.size() + bytes.size() > kBlock) {
      Flush();
      if (bytes.size() > kBlock) {
        sink_(bytes);
        return;
      }
    }
    buffer_.append(bytes);
  }
  void AppendBlanks(std::size_t count) {
    if (sink_ && buffer_.size() + count > kBlock)
      Flush();
    buffer_.append(count, ' ');
  }
  void AppendLineEnd() { Append("\r\n"); }
  void AppendLine(std::string_view line) {
    Append(line);
    AppendLineEnd();
  }
  // Hands what is gathered to the file.
  void Flush();
  std::string& Text() { return buffer_; }

 private:
  static constexpr std::size_t kBlock = std::size_t{256} << 10;
  std::function<void(std::string_view)> sink_;
  std::string buffer_;
};

// The whole content of a file; ErrorReport naming the file when it cannot
// be read, or holds more than `max_bytes` (checked before reading, and
// again while reading a file that grows). ReadLines also refuses a file of
// more than kMaxFileLines lines (input_limits.hpp).
std::string ReadFileBytes(const std::filesystem::path& path,
                          std::uintmax_t max_bytes = kMaxJournalFileBytes);
Lines ReadLines(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxJournalFileBytes);

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// the disk and renames it over the target. On any failure the target keeps
// its previous content and an ErrorReport names the file.
void WriteFileSafely(const std::filesystem::path& path, std::string_view bytes);
// The same, with the bytes produced into `out` while they are written; an
// exception from `produce` leaves the previous file as it was.
void WriteFileSafely(const std::filesystem::path& path,
                     const std::function<void(ByteOutput& out)>& produce);
void WriteLines(const std::filesystem::path& path, const Lines& lines);

// A write beyond the process's file-size limit then fails, and the safe
// writer reports it and removes its temporary file, instead of the system
// ending the program there (what SIGXFSZ does by default). The programs
// call it once at start-up.
void IgnoreFileSizeLimitSignal();

// A path as Windows-1251 text, for titles and messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace journex
