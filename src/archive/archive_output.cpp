/*
 * Cuts a merged event list down to its newest dates and writes it as an archive with a report.
 * SynchroniseIntoArchive() runs the merge and, only if that succeeded, WriteArchive(), which finds
 * the first kept line, asks the user and writes both files from the same range of lines.
 */
#include "archive/archive_output.hpp"

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "journal/timestamp.hpp"

namespace journex {
namespace fs = std::filesystem;

std::string ArchiveChangeQuestion() {
  return Ru(
      "Внимание, файл 'Archive_Journex-KUZ.mes' будет изменен! Продолжить процедуру "
      "синхронизации событий?");
}

std::string SyncCompletedStatus() {
  return Ru("Синхронизация завершена. Данные записаны в файл Archive_Journex-KUZ.");
}

namespace {

// The first kept line (1-based) of a merged list (count line first).
long long FirstKeptLine(const MergedLines& merged, int archive_days) {
  const long long r = ReadCountLine(merged.at(0));
  long long dates = 0;
  std::string_view previous_key;
  bool first_examined = true;
  for (long long k = r; k >= 1; --k) {
    const std::string_view line = merged.at(static_cast<std::size_t>(k));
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
  return 1;
}

}  // namespace

bool WriteArchive(const MergedLines& merged, const fs::path& folder, int archive_days,
                  bool report_as_doc, Dialogs& dialogs, ArchiveWritten* written) {
  const long long first_kept = FirstKeptLine(merged, archive_days);
  const long long r = ReadCountLine(merged.at(0));
  // Lines first_kept to r of the list.
  const std::size_t first = static_cast<std::size_t>(first_kept);
  const long long kept = r - first_kept + 1;
  // Reads the last kept line through at() before the question is asked; the writers below use
  // plain indexing.
  if (kept > 0)
    merged.at(static_cast<std::size_t>(r));
  if (!dialogs.Ask(ArchiveChangeQuestion()))
    return false;
  const fs::path archive_path = folder / kArchiveFileName;
  const fs::path report_name = ReportPathFor(kArchiveFileName, report_as_doc);
  const fs::path report_path = folder / report_name;
  const FileToWrite files[] = {
      {archive_path,
       [&merged, first, kept](ByteOutput& out) {
         // The file gets a count line of its own, since the merged list's count includes the
         // trimmed lines.
         out.AppendLine(Decimal(kept));
         AppendJournalLines(out, static_cast<std::size_t>(kept),
                            [&merged, first](std::size_t i) { return merged[first + i]; });
       }},
      {report_path,
       [&merged, first, kept, &report_name](ByteOutput& out) {
         AppendReportText(
             out, kept,
             [&merged, first](long long k) {
               // The report numbers its lines from 1, so k = 1 is the first kept line.
               return merged[first + static_cast<std::size_t>(k - 1)];
             },
             ArchiveReportStyle(), PathText(report_name));
       }},
  };
  WriteFilesSafely(files);
  // Filled in only after the write has returned without an error.
  if (written != nullptr)
    *written = {archive_path, report_path};
  return true;
}

SyncResult SynchroniseIntoArchive(const JournalTable& journal, Dialogs& dialogs,
                                  const SyncSettings& settings) {
  fs::path chosen;
  SyncResult result = SynchroniseJournal(journal, dialogs, &chosen);
  if (result.kind != SyncResult::kMerged)
    return result;
  // The archive goes beside the file chosen for the merge. Answering No turns kMerged into kEnded,
  // so callers do not report a completed synchronisation.
  if (!WriteArchive(result.merged, chosen.parent_path(), settings.archive_days,
                    settings.report_as_doc, dialogs)) {
    result.kind = SyncResult::kEnded;
  }
  return result;
}

}  // namespace journex
