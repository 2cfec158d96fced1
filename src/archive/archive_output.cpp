/*
 * Writes event lines as an archive file and a report, both in one WriteFilesSafely call and both
 * fed by line_at, which must give the same line for an index each time it is asked.
 */
#include "archive/archive_output.hpp"

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"

namespace journex {
namespace fs = std::filesystem;

ArchiveWritten WriteArchiveFiles(std::size_t count,
                                 const std::function<std::string_view(std::size_t)>& line_at,
                                 const fs::path& folder, bool report_as_doc) {
  const fs::path archive_path = folder / kArchiveFileName;
  // Made from the bare file name, so that the report's title carries no folder.
  const fs::path report_name = ReportPathFor(kArchiveFileName, report_as_doc);
  const fs::path report_path = folder / report_name;
  const FileToWrite files[] = {
      {archive_path,
       [&](ByteOutput& out) {
         out.AppendLine(Decimal(static_cast<long long>(count)));
         AppendJournalLines(out, count, line_at);
       }},
      {report_path,
       [&](ByteOutput& out) {
         AppendReportText(
             out, static_cast<long long>(count),
             [&](long long k) { return line_at(static_cast<std::size_t>(k - 1)); },
             ArchiveReportStyle(), PathText(report_name));
       }},
  };
  WriteFilesSafely(files);
  return {archive_path, report_path};
}

}  // namespace journex
