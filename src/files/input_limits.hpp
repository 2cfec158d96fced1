// The largest inputs the program reads. A file beyond a limit is refused
// with an error report that names it, before any of it is read, so that no
// file can make the program take more memory than a bounded amount. A
// count line is never trusted for a size: the journal table holds only the
// event lines that are present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "journal/image.hpp"

namespace journex {

// A journal file or archive: 256 MiB, about four million events (a year of
// a busy site is a few hundred thousand).
inline constexpr std::uintmax_t kMaxJournalFileBytes = std::uintmax_t{256} << 20;
// Lines of any file: 8 Mi. Every line costs memory of its own, so a file
// of nothing but line ends is held to this as well.
inline constexpr std::size_t kMaxFileLines = std::size_t{8} << 20;
// The settings file: two numbers and the lines kept after them.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = std::uintmax_t{1} << 20;
// A journal image file: the image itself.
inline constexpr std::uintmax_t kMaxImageFileBytes = kImageSize;

// ErrorReport naming the file when `size` is above `limit`.
void CheckFileSize(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t limit);

// The number of lines the line rules make of `bytes` (see SplitLines).
std::size_t CountLines(std::string_view bytes);

// ErrorReport naming the file when `bytes` hold more than kMaxFileLines
// lines.
void CheckLineCount(const std::filesystem::path& path, std::string_view bytes);

// What a reader that finds the lines as it goes throws at the line beyond
// kMaxFileLines, before it takes memory for more; the command that knows
// the file gives LineLimitError in its place.
class LineLimitReached : public ErrorReport {
 public:
  LineLimitReached();
};
// The error report for a file of more than kMaxFileLines lines.
ErrorReport LineLimitError(const std::filesystem::path& path);

}  // namespace journex
