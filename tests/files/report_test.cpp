/*
 * Checks the text of the reports and the names of their files. A row is built from an event line
 * whose fields each end in "R": the number comes first, then each field is filled up with blanks
 * to the column stop of the next. The styles differ in their headings and in how the number is
 * written, so rows are compared for each kind of number. The whole report is then built from a
 * table and from plain event lines, and both must give the same bytes.
 */
#include "files/report.hpp"

#include <gtest/gtest.h>

#include <span>

#include "base/text.hpp"
#include "support/file_text.hpp"

namespace journex {
namespace {

// Six fields: date, time, event, area, detail and source, each with its closing "R".
const std::string kSample = "14.12.07R09:30:15R" + Ru("Взят") + "R" + Ru("раздел №1") + "R" +
                            Ru("по коду №5") + "R" + Ru("пульт") + "R";

// One row as the report writes it, without its line end.
std::string Row(long long number, std::string_view event_line, const ReportStyle& style) {
  ByteOutput out;
  AppendReportRow(out, number, event_line, style);
  return std::move(out.Text());
}

// Also cuts a string longer than width, so it suits only fields that end before their stop.
std::string Pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(Report, RowPutsFieldsAtTheColumnStops) {
  const std::string row = Row(7, kSample, SaveAllReportStyle());
  const std::string expected =
      Pad(Pad(Pad(Pad(Pad("7.   14.12.07", 15) + "09:30:15", 25) + Ru("Взят"), 49) +
                  Ru("раздел №1"),
              74) +
              Ru("по коду №5"),
          99) +
      Ru("пульт");
  EXPECT_EQ(row, expected);
  // The source starts at 99 and has five letters, one byte each: 104.
  EXPECT_EQ(row.size(), 104u);
  EXPECT_EQ(Row(42, kSample, SaveAllReportStyle()).substr(0, 13), "42.  14.12.07");
  EXPECT_EQ(Row(123, kSample, SaveAllReportStyle()).substr(0, 13), "123. 14.12.07");
  // Four digits and more: a dot and a blank; the time keeps its column.
  const std::string long_row = Row(1234, kSample, SaveAllReportStyle());
  // "1234. " takes six characters, the date ends at 14, and one blank brings the time to 15 as
  // before.
  EXPECT_EQ(long_row.substr(0, 16), "1234. 14.12.07 0");
  // Empty fields are still padded and the blanks at the end stay: 2 + 97 reaches the last stop,
  // 99.
  EXPECT_EQ(Row(1, "RRRRRR", SaveAllReportStyle()), "1." + std::string(97, ' '));
}

TEST(Report, LongFieldsPushTheNextOneWithoutABlank) {
  // The event starts at 25 and ends at 54, past the stop at 49. The area follows at once, and the
  // detail is back at its stop, 74.
  const std::string event(29, 'x');
  const std::string row =
      Row(1, "01.01.07R00:00:00R" + event + "RareaRdetailRsrcR", SaveAllReportStyle());
  EXPECT_EQ(row.substr(25, 29), event);
  EXPECT_EQ(row.substr(54, 4), "area");
  EXPECT_EQ(row.substr(74, 6), "detail");
}

TEST(Report, HeaderLines) {
  const std::string all = SaveAllReportStyle().header_line;
  const std::string selected = SaveSelectedReportStyle().header_line;
  ASSERT_EQ(all.size(), 117u);
  ASSERT_EQ(selected.size(), 117u);
  // 1 + 7 + 4 + 6 + 5 + 6 = 29 characters. The other style spaces the same words differently but
  // ends at 29 too.
  EXPECT_EQ(all.substr(0, 29), "\xB9       " + Ru("Дата") + "      " + Ru("Время") + "      ");
  EXPECT_EQ(selected.substr(0, 29), "\xB9       " + Ru("Дата") + "    " + Ru("Время") + "        ");
  // An ASCII capital C, not the Cyrillic letter that looks the same, so it is given as a byte.
  EXPECT_EQ(all.substr(29, 1), "\x43");
  EXPECT_EQ(all.substr(97), Ru("Источник события") + "    ");
  EXPECT_EQ(SaveAllReportStyle().note_line.size(), 84u);
  EXPECT_EQ(SaveAllReportStyle().title_prefix.size(), 41u);
  EXPECT_EQ(SaveSelectedReportStyle().title_prefix.size(), 38u);
}

// The blank lines of a report are not empty: each holds two blanks.
TEST(Report, WholeReport) {
  // The title, the note, a blank line, the header, a blank line, then one
  // row per event line, each line followed by CR LF.
  const std::string expected = std::string(13, ' ') + Ru("Содержимое журнала из файла ") +
                               "/d/week.doc\r\n" + SaveAllReportStyle().note_line + "\r\n  \r\n" +
                               SaveAllReportStyle().header_line + "\r\n  \r\n" +
                               Row(1, kSample, SaveAllReportStyle()) + "\r\n" +
                               Row(2, "RRRRRR", SaveAllReportStyle()) + "\r\n";
  // The first line given is the event count and gets no row.
  JournalTable table;
  test::FillFromLines({"2", kSample, "RRRRRR"}, table);
  EXPECT_EQ(test::ReportText(table, SaveAllReportStyle(), "/d/week.doc"), expected);
  // The same report from a journal file's event lines.
  const std::string_view event_lines[] = {kSample, "RRRRRR"};
  ByteOutput out;
  AppendReportText(out, std::span<const std::string_view>(event_lines), SaveAllReportStyle(),
                   "/d/week.doc");
  EXPECT_EQ(out.Text(), expected);
}

TEST(Report, ArchiveStyle) {
  const ReportStyle& s = ArchiveReportStyle();
  EXPECT_EQ(s.header_line.size(), 120u);
  EXPECT_EQ(s.header_line.substr(0, 31),
            "\xB9         " + Ru("Дата") + "      " + Ru("Время") + "      ");
  // Number, bracket and blanks take eight characters here, so the date starts at 8.
  EXPECT_EQ(Row(10, "RRRRRR", s), "10)     " + std::string(94, ' '));
  // A field without its closing "R" is written as it is, with no padding after it.
  EXPECT_EQ(Row(1, "x", s), "1)      x");
  EXPECT_EQ(Row(123456, "", s), "123456) ");
  // Seven digits and the bracket fill the eight characters, and five blanks follow.
  EXPECT_EQ(Row(1234567, "", s), "1234567)     ");
}

TEST(Report, ReportPaths) {
  EXPECT_EQ(ReportPathFor("/d/logs/week.mes", false), "/d/logs/week.txt");
  EXPECT_EQ(ReportPathFor("/d/logs/week.mes", true), "/d/logs/week.doc");
  EXPECT_EQ(ReportPathFor("/d/logs/week", true), "/d/logs/week.doc");
  // Just the last extension is replaced; dots in the folder or earlier in the name stay.
  EXPECT_EQ(ReportPathFor("/d/a.b/week.x.mes", true), "/d/a.b/week.x.doc");
  // Never the journal file itself.
  EXPECT_EQ(ReportPathFor("/d/week.txt", false), "/d/week-report.txt");
  // The extensions are compared without regard to case, since both names may mean one file on
  // Windows.
  EXPECT_EQ(ReportPathFor("/d/week.DOC", true), "/d/week-report.doc");
}

}  // namespace
}  // namespace journex
