// The archive: the merged event lines trimmed to their newest ArchiveDays
// event dates, written as "Archive_Journex-KUZ.mes" with its report into
// the folder of the file chosen for synchronisation (or wherever a site's
// archive is exported).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "journal/event_time.hpp"

namespace journex {

inline constexpr const char* kArchiveFileName = "Archive_Journex-KUZ.mes";

// The first line (from 0) that the archive keeps of `lines` (oldest first,
// any list that hands out views by index): the walk from the newest line
// back counts changes of the date key between lines that are not
// lost-events markers (markers neither count nor stop it), and stops at
// the first line met once the count exceeds `archive_days`; the kept lines
// start two lines below it. A line too short to give its date key is an
// ErrorReport.
template <class Lines>
std::size_t FirstKeptLine(const Lines& lines, int archive_days) {
  const std::size_t count = lines.size();
  long long dates = 0;
  std::string_view previous_key;
  bool first_examined = true;
  for (std::size_t k = count; k-- > 0;) {
    const std::string_view line = lines[k];
    if (IsLostEventsMarker(line))
      continue;
    if (dates >= static_cast<long long>(archive_days) + 1)
      return k + 2;
    const std::string_view key = EventDateKey(line);
    if (first_examined) {
      dates = 1;
      first_examined = false;
    } else if (key != previous_key) {
      ++dates;
    }
    previous_key = key;
  }
  return 0;
}

struct ArchiveWritten {
  std::filesystem::path archive;
  std::filesystem::path report;
};

// Writes `count` event lines, line i (from 0) given by `line_at`, as the
// archive file and its report (in ArchiveReportStyle, titled with the
// report's file name) into `folder`. A failed write leaves that file's
// previous content and raises ErrorReport; the archive goes in place first
// (the two are written at the same time, WriteFilesSafely).
ArchiveWritten WriteArchiveFiles(std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& line_at,
                                 const std::filesystem::path& folder, bool report_as_doc);

}  // namespace journex
