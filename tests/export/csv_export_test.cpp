// The CSV export read back with a CSV reader of the test's own: every cell
// equals the table's cell in UTF-8, with the date's four-digit year and the
// lost-events marker lines as rows that say so; the byte-order mark, the
// separator and the line ends as spreadsheets want them.
#include "export/csv_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "archive_generator.hpp"
#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "journal/event_time.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"
#include "csv_reader.hpp"

namespace journex {
namespace {

using Record = std::vector<std::string>;

// Checks the CSV export by parsing its text again and comparing it with the table it came from.
// ExpectedRecord works out a record from the cells, and ExpectCsvOfTable strips the byte-order
// mark, reads the header and then walks records and rows side by side. The same comparison serves
// small awkward tables and a generated journal of a million events. Since the reader treats a
// quoted and an unquoted cell alike, a separate test fixes the exact bytes of a file.
const std::string kBom = "\xEF\xBB\xBF";
// The row number takes the first place, so a record's index 1 is the date and index 3 the event.
const Record kHeader = {"№",       "Дата",           "Время",
                        "Событие", "Область события", "Детализация события",
                        "Источник события"};

// What the export must give for row r, worked out from the cells alone.
Record ExpectedRecord(const JournalTable& table, int r) {
  const std::string line(table.EventLine(r));
  // A marker line has a blank as its date cell, so it starts with " R". A row of empty cells
  // starts with "R" and is not mistaken for one.
  if (line.rfind(" R", 0) == 0) {
    // " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR6-7 лет    !!!R"
    std::string period = ToUtf8(table.Cell(kSourceColumn, r));
    // The source cell "6-7 лет    !!!" loses the exclamation marks and the blanks before them,
    // leaving "6-7 лет" to end the message in the event column.
    period = std::regex_replace(period, std::regex(" *!!!$"), "");
    return {std::to_string(r), "", "", "ВОЗМОЖНА ПОТЕРЯ СОБЫТИЙ ЗА ПЕРИОД " + period, "", "", ""};
  }
  // Every cell without the blanks at its end, as in every CSV of the
  // program; blanks before its text stay.
  Record record = {std::to_string(r)};
  for (int c = kDateColumn; c <= kSourceColumn; ++c) {
    record.push_back(ToUtf8(table.Cell(c, r)));
    // The emptiness test has to come first: a cell of blanks shrinks to nothing, and back() on an
    // empty string is undefined.
    while (!record.back().empty() && record.back().back() == ' ')
      record.back().pop_back();
  }
  // "dd.mm.yy" gains the century; nothing else changes.
  const std::string& date = record[1];
  // Reads positions without a bounds check, so the condition below must test the length before
  // calling it.
  const auto digits_at = [&](std::initializer_list<std::size_t> at) {
    return std::all_of(at.begin(), at.end(),
                       [&](std::size_t i) { return date[i] >= '0' && date[i] <= '9'; });
  };
  // "14.12.07" becomes "14.12.2007". "1.3.07" and "31.12.2007" fail on length and "ab.cd.ef" on
  // digits, so they stay. The century is 20 whatever the year's digits, so "01.01.99" gives 2099.
  if (date.size() == 8 && date[2] == '.' && date[5] == '.' && digits_at({0, 1, 3, 4, 6, 7}))
    record[1] = date.substr(0, 6) + "20" + date.substr(6);
  return record;
}

// Reads the CSV text back and checks it against the table row by row.
void ExpectCsvOfTable(const std::string& csv, const JournalTable& table) {
  // The mark has to be cut off before parsing, or the reader would take its bytes as part of the
  // first heading.
  ASSERT_EQ(csv.substr(0, 3), kBom);
  test::CsvReader reader(std::string_view(csv).substr(3));
  auto header = reader.Next();
  ASSERT_TRUE(header) << reader.fault;
  EXPECT_EQ(*header, kHeader);
  int r = 0;
  // Next returns nothing both at the end and on a fault, so leaving the loop proves little by
  // itself; the fault and the row count are checked after it.
  while (auto record = reader.Next()) {
    ++r;
    // Guards the cell access on the next line. Row 0 holds no event, so the last valid r is
    // RowCount() - 1.
    ASSERT_LT(r, table.RowCount()) << "more records than rows";
    ASSERT_EQ(*record, ExpectedRecord(table, r)) << "row " << r;
  }
  EXPECT_EQ(reader.fault, "");
  EXPECT_EQ(r, table.RowCount() - 1);
}

std::string CsvText(const JournalTable& table) {
  ByteOutput out;
  AppendCsvText(out, table);
  return out.Text();
}

TEST(CsvExport, AwkwardCellsReadBackAsTheTableHasThem) {
  const std::string marker = " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR6-7 лет    !!!R";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  // R ends each cell of these lines. In "quotes and separators" the event cell is ;";" and has to
  // be written as ";"";""" to read back unchanged.
  const Case cases[] = {
      {"plain rows", {"14.12.07R09:30:15RВзятRраздел №1Rпо коду №5RпультR",
                      "01.01.99R00:00:00RПожарRраздел №16(кухня)RПожар:RРПД №3R"}},
      {"separator in a cell", {"14.12.07R09:30:15RТревогаRраздел №1(склад; двор)RВскрытие:RРПД №1R"}},
      {"quotes in a cell", {"14.12.07R09:30:15RТревогаRраздел №2(\"Офис\")RНет связи:R\"R"}},
      {"quotes and separators", {"14.12.07R09:30:15R;\";\"R\"\"R;R;;R"}},
      {"empty cells", {"RRRRRR", "14.12.07R09:30:15RRRRR"}},
      {"final blanks dropped", {"14.12.07R09:30:15RНеисправность R раздел R  RR",
                                "14.12.07R09:30:15RНеисправность Rраздел №4 R RРПД №5 R"}},
      {"final blanks dropped in a quoted cell", {"14.12.07R09:30:15R;a; R\"b\"  R R;RR"}},
      {"dates not written dd.mm.yy stay as they are",
       {"1.3.07R09:30:15RВзятRRRR", "31.12.2007R1RВзятRRRR", "ab.cd.efRxRRRRR"}},
      {"lost-events marker between events",
       {"31.12.06R23:59:59RВзятRраздел №1Rпо коду №5RR", marker,
        "01.01.07R00:00:01RСнятRраздел №1Rпо коду №5RR"}},
      {"marker alone", {marker}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JournalTable table = test::TableOfUtf8Lines(c.lines);
    // Makes sure that each line became one row before the export is judged against the table.
    ASSERT_EQ(table.RowCount(), static_cast<int>(c.lines.size()) + 1);
    ExpectCsvOfTable(CsvText(table), table);
  }
}

TEST(CsvExport, BytesOfTheFile) {
  const JournalTable table = test::TableOfUtf8Lines({"14.12.07R09:30:15RВзятRраздел №1(a;b)Rпо коду №5RпультR",
                                      "05.04.08R12:30:00RСнятR\"x\"RRR",
                                      "05.04.08R12:30:00RНеисправность Rраздел №4 R RРПД №1R"});
  test::TempDir dir;
  WriteCsvFile(dir / "out.csv", table);
  // Quotes appear only around cells that need them: the one with ";" is enclosed, and "x" has its
  // quotes doubled inside an enclosing pair. The area's final blank and the blank-only cell of the
  // third row vanish.
  EXPECT_EQ(ReadFileBytes(dir / "out.csv"),
            kBom +
                "№;Дата;Время;Событие;Область события;Детализация события;Источник "
                "события\r\n"
                "1;14.12.2007;09:30:15;Взят;\"раздел №1(a;b)\";по коду №5;пульт\r\n"
                "2;05.04.2008;12:30:00;Снят;\"\"\"x\"\"\";;\r\n"
                "3;05.04.2008;12:30:00;Неисправность;раздел №4;;РПД №1\r\n");
}

TEST(CsvExport, LineEndAndNonAsciiBytesInsideCells) {
  // Cells set by the program may hold what no journal line can.
  JournalTable table = MakeStartupJournalTable();
  // Row 0 plus a single event row.
  table.SetRowCount(2);
  table.SetCell(kDateColumn, 1, "05.04.08");
  // Unless the export quotes this cell, its CR LF ends the record early for the reader.
  table.SetCell(kEventColumn, 1, "two\r\nlines");
  table.SetCell(kAreaColumn, 1, std::string("\xC0\xFF\xA8\xB8\x98\xB9", 6));  // А я Ё ё ? №
  // Kept in a variable because the reader holds only a view of the text.
  const std::string csv = CsvText(table);
  test::CsvReader reader(std::string_view(csv).substr(3));
  reader.Next();
  const auto record = reader.Next();
  ASSERT_TRUE(record) << reader.fault;
  EXPECT_EQ((*record)[3], "two\r\nlines");
  // Byte 0x98 has no character in windows-1251, so it must come out as U+FFFD, which is EF BF BD
  // in UTF-8.
  EXPECT_EQ((*record)[4], "АяЁё\xEF\xBF\xBD№");
  EXPECT_EQ((*record)[1], "05.04.2008");
}

TEST(CsvExport, ProgressGrowsToAHundred) {
  // With 250 rows there are more rows than percentages, so a report after each row would repeat
  // some of them.
  JournalTable table = test::TableOfUtf8Lines(std::vector<std::string>(250, "14.12.07R09:30:15RВзятRRRR"));
  std::vector<int> shown;
  ByteOutput out;
  AppendCsvText(out, table, [&](int percent) { shown.push_back(percent); });
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // The list is sorted, so equal values would be neighbours and this finds a repeat wherever it
  // is.
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "a percentage twice";
  EXPECT_EQ(shown.back(), 100);
}

TEST(CsvExport, AMillionEventsWithMarkers) {
  journalgen::ArchiveShape shape;
  shape.events = 1000000;
  shape.markers = 9;
  LargeText lines;
  // The count is known only when generation ends, yet it must be the text's first line, so the
  // lines are gathered apart and appended after it.
  const long long count =
      journalgen::GenerateArchiveLines(shape, [&](std::string_view line) {
        lines.append(line);
        lines.append("\r\n");
      });
  auto text = std::make_shared<LargeText>(std::to_string(count) + "\r\n");
  text->append(lines);
  JournalTable table = MakeStartupJournalTable();
  FillJournalFromText(text, table);
  ASSERT_EQ(table.RowCount(), count + 1);

  test::TempDir dir;
  WriteCsvFile(dir / "million.csv", table);
  const std::string csv = ReadFileBytes(dir / "million.csv");
  int markers = 0;
  for (int r = 1; r < table.RowCount(); ++r)
    markers += IsLostEventsMarker(table.EventLine(r)) ? 1 : 0;
  // Confirms that the table holds the nine markers, so the comparison below does exercise the
  // marker rows.
  EXPECT_EQ(markers, 9);
  ExpectCsvOfTable(csv, table);
}

}  // namespace
}  // namespace journex
