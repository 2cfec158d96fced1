// Reading a whole file: at once, or, for a large file, on a thread of its
// own while its reader works on the lines that have arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/large_pages.hpp"
#include "files/input_limits.hpp"

namespace journex {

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

}  // namespace journex
