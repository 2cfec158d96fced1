// Reading and writing whole files as lists of lines. Every line written is
// followed by CR LF; on reading, CR LF, a lone CR or a lone LF ends a line,
// a last line without an end is still a line, and reading stops at the
// first NUL byte. Every file is written through WriteFileSafely, so a failed
// or interrupted write leaves the previous file intact.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_limits.hpp"

namespace journex {

using Lines = std::vector<std::string>;

Lines SplitLines(std::string_view bytes);
std::string JoinLines(const Lines& lines);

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
void WriteLines(const std::filesystem::path& path, const Lines& lines);

// A write beyond the process's file-size limit then fails, and the safe
// writer reports it and removes its temporary file, instead of the system
// ending the program there (what SIGXFSZ does by default). The programs
// call it once at start-up.
void IgnoreFileSizeLimitSignal();

// A path as Windows-1251 text, for titles and messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace journex
