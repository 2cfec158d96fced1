// The archive: the merged list trimmed to its newest ArchiveDays event
// dates, written as "Archive_Journex-KUZ.mes" with its report into the
// folder of the file chosen for synchronisation.
#pragma once

#include <filesystem>
#include <string>

#include "archive/synchronise.hpp"
#include "files/line_io.hpp"

namespace journex {

inline constexpr const char* kArchiveFileName = "Archive_Journex-KUZ.mes";

// The question before the archive is changed, and the completion status.
std::string ArchiveChangeQuestion();
std::string SyncCompletedStatus();

struct ArchiveWritten {
  std::filesystem::path archive;
  std::filesystem::path report;
};

// Trims the merged list (count line first) to its newest `archive_days`
// event dates, asks before changing the archive (No: returns false and
// writes nothing), writes the archive file and its report (in
// ArchiveReportStyle, titled with the report's file name) into `folder`.
// A failed write leaves that file's previous content and raises
// ErrorReport; the archive goes in place first (the two are written at
// the same time, WriteFilesSafely).
//
// The trimming walks from the newest line back, counting changes of the
// date key between lines that are not lost-events markers; markers neither
// count nor stop it. It stops at the first line met once the count exceeds
// `archive_days`; the kept lines then start two lines below it. A line too
// short to give its date key is an ErrorReport, before the question.
bool WriteArchive(const MergedLines& merged, const std::filesystem::path& folder, int archive_days,
                  bool report_as_doc, Dialogs& dialogs, ArchiveWritten* written = nullptr);

struct SyncSettings {
  int archive_days = 366;
  bool report_as_doc = true;
};

// The synchronisation command from its first step to the archive written:
// kMerged means the archive and its report are written (status text
// SyncCompletedStatus()).
SyncResult SynchroniseIntoArchive(const JournalTable& journal, Dialogs& dialogs,
                                  const SyncSettings& settings);

}  // namespace journex
