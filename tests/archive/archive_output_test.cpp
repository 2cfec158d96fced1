/*
 * Checks the last step of archiving: which event lines are kept for a number of days, and what the
 * archive file and its report then hold. FirstKeptLine picks the start among the merged events,
 * WriteFrom passes the lines from there on to WriteArchiveFiles, and the tests read the results
 * back from temporary folders. Events are counted from 0, but in a file's lines they stand one
 * place further, after the count line. The archive is written before the report, and the failure
 * test depends on that order.
 */
#include "archive/archive_output.hpp"

#include <gtest/gtest.h>

#include "support/sync_fixture.hpp"
#include "files/report.hpp"
#include "base/error.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::FileLines;
using test::JournalOf;
using test::OnDay;

// The letter R ends each cell, so the marker has a single blank as its first cell and "!!!" as its
// second. It carries no date of its own.
const std::string kMarker = Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R");

// Writes the event lines of `lines` (a journal file's lines, count line
// first) from line `first` (from 0) on as the archive.
ArchiveWritten WriteFrom(const Lines& lines, std::size_t first, const fs::path& folder,
                         bool report_as_doc = true) {
  // For three events and `first` 2 there are four lines, so 4 - 1 - 2 = 1 event is written, and it
  // is lines[3]. `first` must not exceed the number of events, or the unsigned subtraction wraps
  // round.
  return WriteArchiveFiles(
      lines.size() - 1 - first, [&](std::size_t i) -> std::string_view { return lines[1 + first + i]; },
      folder, report_as_doc);
}

// The archive's report as written for these archive lines (count line
// first).
std::string ArchiveReportText(const Lines& archive, std::string_view report_name) {
  // Views into `archive` without its count line, which must be there.
  const LineViews events(archive.begin() + 1, archive.end());
  ByteOutput out;
  AppendReportText(out, events, ArchiveReportStyle(), report_name);
  return std::move(out.Text());
}

TEST(ArchiveOutput, TrimmingKeepsTheNewestDates) {
  struct Case {
    const char* name;
    int days;
    std::vector<std::string> merged;  // oldest first
    std::size_t first_kept;           // 1-based
  };
  std::vector<std::string> ten_dates;
  for (int day = 1; day <= 10; ++day)
    ten_dates.push_back(OnDay(day, 10));
  const Case cases[] = {
      {"366 days, 10 dates", 366, ten_dates, 1},
      {"D2 D2 D1 D1", 1, {OnDay(2, 1), OnDay(2, 2), OnDay(3, 1), OnDay(3, 2)}, 3},
      {"D2 D1 D1: the walk passes line 1", 1, {OnDay(2, 1), OnDay(3, 1), OnDay(3, 2)}, 1},
      {"D2 D2 marker D1 D1: begins with the marker",
       1,
       {OnDay(2, 1), OnDay(2, 2), kMarker, OnDay(3, 1), OnDay(3, 2)},
       3},
      {"D2 marker D2 D1: the marker is dropped",
       1,
       {OnDay(2, 1), kMarker, OnDay(2, 2), OnDay(3, 1)},
       3},
      {"4 dates, 2 days", 2, {OnDay(1, 1), OnDay(2, 1), OnDay(3, 1), OnDay(4, 1)}, 3},
      {"10 dates, 3 days", 3, ten_dates, 8},
      {"one line", 1, {OnDay(5, 1)}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstKeptLine(c.merged, c.days), c.first_kept - 1) << c.name;
    // What is kept is written as it stands.
    test::TempDir dir;
    WriteFrom(FileLines(c.merged), c.first_kept - 1, dir.path());
    const std::vector<std::string> kept(c.merged.begin() + static_cast<long>(c.first_kept - 1),
                                        c.merged.end());
    // The count line must be that of the kept lines: ten dates cut to three days give a file that
    // begins with 3.
    EXPECT_EQ(ReadFileBytes(dir / kArchiveFileName), test::TextOfLines(FileLines(kept))) << c.name;
  }
  // A line too short for its date key is an error report.
  for (const std::vector<std::string>& merged : {std::vector<std::string>{"", OnDay(1, 1)},
                                                 std::vector<std::string>{"01.03", OnDay(1, 1)}})
    EXPECT_THROW(FirstKeptLine(merged, 1), ErrorReport) << merged[0];
}

TEST(ArchiveOutput, ReportLayout) {
  std::vector<std::string> events;
  for (int i = 0; i < 10; ++i)
    events.push_back(OnDay(1, i));
  events.push_back(kMarker);
  test::TempDir dir;
  const ArchiveWritten written = WriteFrom(FileLines(events), 0, dir.path());
  EXPECT_EQ(written.report, dir / "Archive_Journex-KUZ.doc");
  const Lines report = ReadLines(written.report);
  // Five heading lines, then ten events and the marker, so event n stands at report[4 + n].
  ASSERT_EQ(report.size(), 5u + 11u);
  EXPECT_EQ(report[0], std::string(13, ' ') + Ru("Содержимое журнала из файла ") +
                           "Archive_Journex-KUZ.doc" + Ru(" - полный архив событий"));
  EXPECT_EQ(report[1], Ru("<Для удобства просмотра журнала в параметрах страницы программы Word "
                          "выбрать АЛЬБОМНАЯ ориентация >"));
  EXPECT_EQ(report[2], "  ");
  EXPECT_EQ(report[3], Ru("№         Дата      Время      Cобытие            Область события       "
                          "Детализация события         Источник события    "));
  EXPECT_EQ(report[3].size(), 120u);
  EXPECT_EQ(report[4], "  ");
  EXPECT_EQ(report[5].substr(0, 18), "1)      01.03.07  ");
  EXPECT_EQ(report[5].substr(18, 10), "00:00:00  ");
  // The text starts at column 28 and the empty cells after it are still padded, up to column 102
  // where the last one begins.
  EXPECT_EQ(report[5].substr(28), "E" + std::string(102 - 29, ' '));
  EXPECT_EQ(report[14].substr(0, 8), "10)     ");
  // The marker: one blank padded to 18, then the cells at 28, 52, 77, 102.
  const std::string& marker = report[15];
  EXPECT_EQ(marker.substr(0, 18), "11)      " + std::string(9, ' '));
  EXPECT_EQ(marker.substr(18, 3), "!!!");
  // Lengths are in bytes, one for each Cyrillic letter.
  EXPECT_EQ(marker.substr(28, 8), Ru("ВОЗМОЖНА"));
  EXPECT_EQ(marker.substr(52, 14), Ru("ПОТЕРЯ СОБЫТИЙ"));
  EXPECT_EQ(marker.substr(77, 9), Ru("ЗА ПЕРИОД"));
  EXPECT_EQ(marker.substr(102), Ru("1-2 дн.    !!!"));
}

TEST(ArchiveOutput, WritesTheArchiveAndItsReportIntoTheFolder) {
  test::TempDir dir;
  const Lines merged = FileLines({OnDay(1, 1), OnDay(2, 1), OnDay(3, 1)});
  // Starts at the third event, so the two older ones must be in neither file.
  const ArchiveWritten written = WriteFrom(merged, 2, dir.path(), false);
  EXPECT_EQ(written.archive, dir / "Archive_Journex-KUZ.mes");
  EXPECT_EQ(written.report, dir / "Archive_Journex-KUZ.txt");
  const Lines archive = FileLines({OnDay(3, 1)});
  EXPECT_EQ(ReadFileBytes(written.archive), test::TextOfLines(archive));
  EXPECT_EQ(ReadFileBytes(written.report), ArchiveReportText(archive, "Archive_Journex-KUZ.txt"));
  EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.doc"));
}

TEST(ArchiveOutput, FailedWritesKeepWhatWasThere) {
  const Lines merged = FileLines({OnDay(1, 1)});
  {
    // The report cannot be written: the new archive stays, the error names
    // the report.
    test::TempDir dir;
    // A folder under the report's name makes opening the file fail whatever rights the user has.
    fs::create_directory(dir / "Archive_Journex-KUZ.doc");
    try {
      WriteFrom(merged, 0, dir.path());
      // Reached only if nothing was thrown; the error is caught by hand because its text is
      // checked.
      ADD_FAILURE() << "no error report";
    } catch (const ErrorReport& e) {
      EXPECT_NE(e.Text().find("Archive_Journex-KUZ.doc"), std::string::npos);
    }
    EXPECT_EQ(ReadLines(dir / "Archive_Journex-KUZ.mes"), merged);
  }
  {
    // The archive cannot be written: no report is written either.
    test::TempDir dir;
    fs::create_directory(dir / "Archive_Journex-KUZ.mes");
    EXPECT_THROW(WriteFrom(merged, 0, dir.path()), ErrorReport);
    EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.doc"));
  }
}

}  // namespace
}  // namespace journex
