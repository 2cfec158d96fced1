// Journal files and archives as a busy site, or many merged sites, would
// keep them: the decoder's own rows for events of every code, partitions
// with names, dates in order across a year's end, and a few lost-events
// marker lines, in any number. Used by the benchmarks and by the tests of
// large files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace journalgen {

struct ArchiveShape {
  long long events = 10000;
  std::uint32_t seed = 1;
  // The events spread over this many days from the first one.
  std::chrono::sys_days first_day =
      std::chrono::sys_days{std::chrono::year{2023} / std::chrono::June / 15};
  int days = 360;
  // Lost-events marker lines put evenly between the events.
  int markers = 3;
};

// Calls `line` with every event line of the archive, oldest first, marker
// lines included; returns the number of lines.
long long GenerateArchiveLines(const ArchiveShape& shape,
                               const std::function<void(std::string_view line)>& line);

// Writes the archive as a journal file.
void WriteArchiveFile(const ArchiveShape& shape, const std::filesystem::path& path);

// A journal as read from the panel that continues the archive: its first
// `overlap` events are the archive's last ones, the rest are newer. It has
// no marker lines.
void WriteContinuingJournal(const ArchiveShape& archive, int events, int overlap,
                            const std::filesystem::path& path);

}  // namespace journalgen
