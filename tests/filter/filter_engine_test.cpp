/*
 * Runs FilterJournal over small hand-made journals and checks which rows reach the report. Journal
 * builds a table from UTF-8 cells, and AdmittedRows turns a report back into row numbers of that
 * journal, so the cases can state their results as plain numbers. The criteria are an output as
 * well: the engine corrects ranges that end before they start and writes them back, which is why
 * the loops over cases begin with fresh criteria each time. Further tests cover the row that marks
 * an empty result, dates at the edge of a period, extreme integers and a large journal.
 */
#include "filter/filter_engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "base/text.hpp"
#include "filter/filter_panel.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

// date, time, event, area, detail, source (UTF-8 in the source).
struct RowSpec {
  // The order must follow the table's columns after the number column, because Journal stores cell
  // c in column c + 1.
  const char* cells[6];
};

// Row 0 is the header's place and stays unfilled, so the first spec becomes row 1. The expected
// row numbers in the tests count in the same way.
JournalTable Journal(const std::vector<RowSpec>& rows) {
  JournalTable table;
  table.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    table.SetCell(kNumberColumn, row, Decimal(row));
    for (int c = 0; c < 6; ++c)
      table.SetCell(c + 1, row, Ru(rows[r].cells[c]));
  }
  return table;
}

// Rows chosen so that each criterion has its own hits and near misses.
JournalTable Sample() {
  return Journal({
      {{"01.03.07", "10:00:00", "Взят", "раздел №1 (склад)", "по коду №5", "РПУ №1"}},    // 1
      {{"05.03.07", "11:00:00", "Снят", "раздел №12 (гараж)", "", "РПУ №2"}},             // 2
      {{"15.12.07", "12:00:00", "Тревога", "раздел №3", "Тревога:", "РПД №10"}},          // 3
      {{"31.12.07", "00:00:00", "Неиспр.", "пульт", "Неисправность питания:", "пульт"}},  // 4
      {{"01.01.08", "08:00:00", "Взят автоматически", "раздел №3 ", "", "GSM"}},          // 5
      {{"15.01.08", "09:00:00", "Тревога", "раздел №3(склад)", "Вскрытие:", "РПД №05"}},  // 6
      {{"16.01.08", "09:30:00", "Восст.", "раздел №1 ", "Блокировка радиоканала", "РПД №0"}},
      {{" ", "!!!", "ВОЗМОЖНА", "ПОТЕРЯ СОБЫТИЙ", "ЗА ПЕРИОД", "1-2 мес.    !!!"}},  // 8
      {{"1.3.07", "10:00:00", "Взят #", "раздел №16", "Блокировка радиоканала:", "РПУ №4"}},
      {{"15.13.07", "10:00:00", "Включение питания:", "пульт", "Внимание:", "РПД №192"}},  // 10
  });
}

// Finds each report row in the journal by its date, time and event. These three must differ
// between the rows of a test journal, since the search stops at the first match and a repeated
// combination would give the earlier number twice. The numbers come in the report's order, so
// comparing them also checks the order of the rows.
std::vector<int> AdmittedRows(const JournalTable& journal, const JournalTable& report) {
  std::vector<int> rows;
  // A report without hits repeats the header's texts in row 1, and that row must not be looked up
  // as an event.
  if (report.Cell(kDateColumn, 1) == JournalHeader()[kDateColumn])
    return rows;
  for (int i = 1; i < report.RowCount(); ++i) {
    for (int r = 1; r < journal.RowCount(); ++r) {
      if (report.Cell(kDateColumn, i) == journal.Cell(kDateColumn, r) &&
          report.Cell(kTimeColumn, i) == journal.Cell(kTimeColumn, r) &&
          report.Cell(kEventColumn, i) == journal.Cell(kEventColumn, r)) {
        rows.push_back(r);
        break;
      }
    }
  }
  return rows;
}

// Takes day, month, year as a date is written here, while CalendarDate is filled year first. It
// also switches the date group on, without which the period has no effect.
void Period(FilterCriteria& c, int d1, int m1, int y1, int d2, int m2, int y2) {
  c.by_date = true;
  c.period_from = {y1, m1, d1};
  c.period_to = {y2, m2, d2};
}

TEST(FilterEngine, EachCriterionOnItsOwn) {
  struct Case {
    const char* name;
    std::function<void(FilterCriteria&)> choose;
    std::vector<int> rows;
  };
  // The assignments are chained so that one statement sets a group's switch together with the
  // boxes in it; either alone admits nothing, as several cases show. Numbered boxes are counted
  // from 0, so zone[11] is partition 12. Partition 1 must find "№1 " but not №12 or №16, and the
  // online event must find "Взят" with more words after it. The alarm goes by the detail cell: row
  // 6 has "Тревога" as its event, but its detail is "Вскрытие:", so it counts as damage.
  const Case cases[] = {
      {"pult by area or source", [](FilterCriteria& c) { c.by_system = c.pult = true; }, {4, 10}},
      {"rpu 1", [](FilterCriteria& c) { c.by_system = c.rpu = c.rpu_number[0] = true; }, {1}},
      {"rpu 2 and 4",
       [](FilterCriteria& c) { c.by_system = c.rpu = c.rpu_number[1] = c.rpu_number[3] = true; },
       {2, 9}},
      {"rpu numbers without the rpu box",
       [](FilterCriteria& c) { c.by_system = c.rpu_number[0] = true; },
       {}},
      {"rpd 1 to 192: no leading zero, no 0",
       [](FilterCriteria& c) {
         // Both ends belong to the range: №10 and №192 are found. №05 is not, though 5 lies
         // inside, because the number has to be written without a leading zero.
         c.by_system = c.rpd = true;
         c.rpd_first = 1, c.rpd_last = 192;
       },
       {3, 10}},
      {"gsm", [](FilterCriteria& c) { c.by_system = c.gsm = true; }, {5}},
      {"system group without a source", [](FilterCriteria& c) { c.by_system = true; }, {}},
      {"sources without the system group", [](FilterCriteria& c) { c.pult = c.gsm = true; }, {}},
      {"zone 1", [](FilterCriteria& c) { c.by_zone = c.zone[0] = true; }, {1, 7}},
      {"zone 3: not without the blank before (",
       [](FilterCriteria& c) { c.by_zone = c.zone[2] = true; },
       {3, 5}},
      {"zone 12", [](FilterCriteria& c) { c.by_zone = c.zone[11] = true; }, {2}},
      {"zone 16", [](FilterCriteria& c) { c.by_zone = c.zone[15] = true; }, {9}},
      {"zone group without a zone", [](FilterCriteria& c) { c.by_zone = true; }, {}},
      {"period in March", [](FilterCriteria& c) { Period(c, 1, 3, 2007, 31, 3, 2007); }, {1, 2}},
      {"period over the new year",
       [](FilterCriteria& c) { Period(c, 15, 12, 2007, 15, 1, 2008); },
       {3, 4, 5, 6}},
      {"online", [](FilterCriteria& c) { c.by_event = c.event[kOnLine] = true; }, {1, 5, 9}},
      {"offline", [](FilterCriteria& c) { c.by_event = c.event[kOffLine] = true; }, {2}},
      {"alarm reads the detail",
       [](FilterCriteria& c) { c.by_event = c.event[kAlarm] = true; },
       {3}},
      {"power fault", [](FilterCriteria& c) { c.by_event = c.event[kDisrepairPower] = true; }, {4}},
      {"damage", [](FilterCriteria& c) { c.by_event = c.event[kDamage] = true; }, {6}},
      {"radio block without colon",
       [](FilterCriteria& c) { c.by_event = c.event[kRCBlock] = true; },
       {7}},
      {"attention", [](FilterCriteria& c) { c.by_event = c.event[kAttention] = true; }, {10}},
      {"fire: none", [](FilterCriteria& c) { c.by_event = c.event[kFire] = true; }, {}},
      {"nothing chosen", [](FilterCriteria&) {}, {}},
  };
  const JournalTable journal = Sample();
  for (const Case& c : cases) {
    // New criteria for each case keep the boxes of one case, and ends the engine has moved, out of
    // the next.
    FilterCriteria criteria;
    c.choose(criteria);
    JournalTable report;
    FilterJournal(journal, criteria, report);
    EXPECT_EQ(AdmittedRows(journal, report), c.rows) << c.name;
  }
}

TEST(FilterEngine, GroupsAreJoinedByOrInJournalOrderEachRowOnce) {
  const JournalTable journal = Sample();
  FilterCriteria c;
  c.by_system = c.pult = true;                      // 4, 10
  Period(c, 15, 12, 2007, 15, 1, 2008);             // 3, 4, 5, 6
  c.by_event = c.event[kAlarm] = true;              // 3
  c.by_zone = c.zone[2] = c.zone[0] = true;         // 1, 3, 5, 7
  // The group switch for this box was already set together with pult above.
  c.rpu = c.rpu_number[0] = true;                   // 1
  JournalTable report = MakeStartupJournalTable();  // 15 rows before the search
  FilterJournal(journal, c, report);
  // The groups give 4, 10 and 3 to 6 and 3 and 1, 3, 5, 7 and 1, which are seven different rows;
  // the header makes eight. The 15 rows from before the search must be gone.
  ASSERT_EQ(report.RowCount(), 8);
  EXPECT_EQ(AdmittedRows(journal, report), (std::vector<int>{1, 3, 4, 5, 6, 7, 10}));
  EXPECT_EQ(test::RowOf(report, 0), JournalHeader());
  // Report rows are numbered anew from 1 with three blanks in front; the journal's own numbers are
  // not taken over.
  for (int i = 1; i < report.RowCount(); ++i)
    EXPECT_EQ(report.Cell(kNumberColumn, i), "   " + Decimal(i));
  // Cells are copied unchanged.
  for (int col = 1; col < kColumns; ++col)
    EXPECT_EQ(report.Cell(col, 2), journal.Cell(col, 3));
  EXPECT_EQ(SearchResultStatus(report), Ru("После фильтрации найдено 7 событий"));
}

TEST(FilterEngine, EmptyResultLeavesTheMarkerRow) {
  JournalTable report = MakeStartupJournalTable();
  FilterCriteria c;
  c.by_zone = true;  // chosen, but no partition in it
  FilterJournal(Sample(), c, report);
  ASSERT_EQ(report.RowCount(), 2);
  // The marker is numbered like a real hit, so an empty result and a single hit both have two
  // rows. Only the header's texts in the other cells tell them apart, and the status line has to
  // say 0 for one and 1 for the other.
  EXPECT_EQ(report.Cell(kNumberColumn, 1), "   1");
  for (int col = 1; col < kColumns; ++col)
    EXPECT_EQ(report.Cell(col, 1), JournalHeader()[static_cast<std::size_t>(col)]);
  EXPECT_EQ(SearchResultStatus(report), Ru("После фильтрации найдено 0 событий"));

  // One admitted row: no marker.
  c.by_event = c.event[kOffLine] = true;
  // The zone group is still on without a partition and adds nothing, so the one hit comes from the
  // event group. The marker of the last search has to give way to it.
  FilterJournal(Sample(), c, report);
  ASSERT_EQ(report.RowCount(), 2);
  EXPECT_EQ(report.Cell(kDateColumn, 1), "05.03.07");
  EXPECT_EQ(SearchResultStatus(report), Ru("После фильтрации найдено 1 событий"));

  // An empty journal table gives the empty result too.
  JournalTable empty;
  c.by_system = c.pult = true;
  // The report still holds a hit from the search before, which must be replaced by the marker.
  FilterJournal(empty, c, report);
  EXPECT_EQ(report.Cell(kDateColumn, 1), JournalHeader()[kDateColumn]);
}

TEST(FilterEngine, PeriodEdges) {
  struct Case {
    const char* date;
    // Day, month, year, in the order Period takes them.
    int from[3];
    int to[3];
    bool admitted;
  };
  // Dates are compared by year, then month, then day, so 31.02.07 lies between 28.02.07 and
  // 01.03.07. By that comparison alone 00.03.07 and 15.13.07 would fall inside their periods as
  // well; they are refused because day 0 and month 13 are not accepted.
  const Case cases[] = {
      {"14.12.07", {15, 12, 2007}, {15, 1, 2008}, false},
      {"15.12.07", {15, 12, 2007}, {15, 1, 2008}, true},
      {"31.12.07", {15, 12, 2007}, {15, 1, 2008}, true},
      {"15.01.08", {15, 12, 2007}, {15, 1, 2008}, true},
      {"16.01.08", {15, 12, 2007}, {15, 1, 2008}, false},
      {"31.02.07", {28, 2, 2007}, {1, 3, 2007}, true},  // no month lengths
      {"00.03.07", {1, 1, 2007}, {31, 12, 2007}, false},
      {"15.13.07", {1, 1, 2007}, {31, 12, 2008}, false},
      {"01.01.99", {1, 1, 2099}, {31, 12, 2099}, true},  // the last list year
      {"", {1, 1, 2006}, {31, 12, 2099}, false},
      {" ", {1, 1, 2006}, {31, 12, 2099}, false},
      // Malformed cells have no date: they fail the period test.
      {"1.3.07", {1, 1, 2006}, {31, 12, 2099}, false},
      {"01.03.7", {1, 1, 2006}, {31, 12, 2099}, false},
      {"ab.03.07", {1, 1, 2006}, {31, 12, 2099}, false},
      {"01.03.0x", {1, 1, 2006}, {31, 12, 2099}, false},
      {"01-03-07 later", {1, 1, 2006}, {31, 12, 2099}, true},  // only 1-2, 4-5, 7-8 are read
  };
  for (const Case& c : cases) {
    // The outer braces are the list of rows, the next pair one RowSpec and the inner pair its
    // array of cells.
    const JournalTable journal = Journal({{{c.date, "10:00:00", "", "", "", ""}}});
    FilterCriteria criteria;
    Period(criteria, c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]);
    JournalTable report;
    FilterJournal(journal, criteria, report);
    // The date is compared too because after a search without hits row 1 is the marker, whose date
    // cell holds the header's text.
    EXPECT_EQ(!IsJournalEmpty(report) && report.Cell(kDateColumn, 1) == c.date, c.admitted)
        << "'" << c.date << "'";
  }
  // A year list without a selection stands for 2005: two-digit year 5.
  const JournalTable journal = Journal({{{"01.01.05", "10:00:00", "", "", "", ""}}});
  FilterCriteria criteria;
  criteria.by_date = true;
  // These are positions in the lists and not a date; -1 stands for a year list with nothing
  // selected.
  criteria.period_from = PeriodDateAt(0, 0, -1);
  criteria.period_to = {2006, 12, 31};
  EXPECT_EQ(criteria.period_from.year, 2005);
  JournalTable report;
  FilterJournal(journal, criteria, report);
  EXPECT_EQ(report.Cell(kDateColumn, 1), "01.01.05");
}

// The engine holds to its rules for any value: no overflow at the ends of
// int, and a range of every RPD number takes no longer than a narrow one.
TEST(FilterEngine, ValuesAtTheEndsOfInt) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  // Rows 3 and 6 hold numbers just above the largest int. Wrapped into an int, 2147483648 would
  // become the smallest one and wrongly fall into the range of every number.
  const JournalTable journal = Journal({
      {{"01.03.07", "10:00:00", "", "", "", "РПД №0"}},           // 1
      {{"02.03.07", "10:00:00", "", "", "", "РПД №05"}},          // 2
      {{"03.03.07", "10:00:00", "", "", "", "РПД №2147483648"}},  // 3
      {{"04.03.07", "10:00:00", "", "", "", "РПД №-3"}},          // 4
      {{"05.03.07", "10:00:00", "", "", "", "РПД №-0"}},          // 5
      {{"06.03.07", "10:00:00", "", "", "", "РПД №2147483649"}},  // 6
  });
  struct Case {
    const char* name;
    std::function<void(FilterCriteria&)> choose;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"every RPD number: only texts that Decimal writes",
       [&](FilterCriteria& c) {
         c.by_system = c.rpd = true;
         // Trying each number in turn would take about four billion rounds, and counting past the
         // upper end would overflow. Rows 1 and 4 are found because 0 and -3 are written as
         // Decimal writes them; "05" and "-0" are not.
         c.rpd_first = kMin, c.rpd_last = kMax;
       },
       {1, 4}},
      {"numbers beyond int",
       [&](FilterCriteria& c) {
         c.by_system = c.rpd = true;
         c.rpd_first = kMax - 1, c.rpd_last = kMax;
       },
       {}},
      {"a period to the largest values",
       [&](FilterCriteria& c) {
         c.by_date = true;
         c.period_from = {0, 0, 0};
         // Joining year, month and day into one number, such as year times 10000 and so on, would
         // overflow with these values. The fields have to be compared one by one.
         c.period_to = {kMax, kMax, kMax};
       },
       {1, 2, 3, 4, 5, 6}},
      {"a period from the largest values",
       [&](FilterCriteria& c) {
         // Only the start is set. An end before it is moved up to it, so no date of 2007 can lie
         // inside.
         c.by_date = true;
         c.period_from = {kMax, kMax, kMax};
       },
       {}},
      {"a period from the smallest values",
       [&](FilterCriteria& c) {
         // The end is an ordinary date, 05.03.07, so row 6 of the following day is the only one
         // left out.
         c.by_date = true;
         c.period_from = {kMin, kMin, kMin};
         c.period_to = {2007, 3, 5};
       },
       {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    FilterCriteria criteria;
    c.choose(criteria);
    JournalTable report;
    FilterJournal(journal, criteria, report);
    EXPECT_EQ(AdmittedRows(journal, report), c.rows) << c.name;
  }
}

TEST(FilterEngine, NormalisesEndsBeforeStartsAndWritesThemBack) {
  struct Case {
    const char* name;
    CalendarDate from;
    CalendarDate to;
    CalendarDate expected_to;
  };
  // The end is corrected field by field: first the year, then the month if the years are now
  // equal, then the day if the months are equal too. From 2009-7-21 to 2006-2-2 the year becomes
  // 2009, then the month 7, then the day 21. From 2007-5-2 to 2007-4-30 only the month is raised,
  // and day 30 stays because it is not before 2.
  const Case cases[] = {
      {"year before", {2008, 1, 1}, {2007, 6, 6}, {2008, 6, 6}},
      {"same year, month before", {2007, 5, 1}, {2007, 3, 1}, {2007, 5, 1}},
      {"same year and month, day before", {2007, 5, 20}, {2007, 5, 10}, {2007, 5, 20}},
      {"earlier month of a later year stays", {2007, 12, 1}, {2008, 1, 1}, {2008, 1, 1}},
      {"year and month and day, in turn", {2009, 7, 21}, {2006, 2, 2}, {2009, 7, 21}},
      {"a later day of an earlier month stays", {2007, 5, 2}, {2007, 4, 30}, {2007, 5, 30}},
      {"in order: unchanged", {2007, 2, 2}, {2008, 3, 3}, {2008, 3, 3}},
  };
  for (const Case& c : cases) {
    FilterCriteria criteria;
    criteria.by_date = true;
    criteria.period_from = c.from;
    criteria.period_to = c.to;
    JournalTable report;
    // The journal has no rows, so this also shows that the ends are corrected even when there is
    // nothing to search.
    FilterJournal(JournalTable(), criteria, report);
    EXPECT_EQ(criteria.period_to, c.expected_to) << c.name;
  }

  // RPD "10" to "05": the range becomes "10" alone.
  const JournalTable journal = Sample();
  FilterCriteria rpd;
  rpd.by_system = rpd.rpd = true;
  rpd.rpd_first = 10, rpd.rpd_last = 5;
  JournalTable report;
  FilterJournal(journal, rpd, report);
  // The end is raised to the start; the two are not swapped. Swapping would give 5 to 10, while
  // here only 10 is left, which is row 3.
  EXPECT_EQ(rpd.rpd_last, 10);
  EXPECT_EQ(AdmittedRows(journal, report), std::vector<int>{3});

  // Groups that are not chosen are not normalised.
  FilterCriteria idle;
  // Neither by_system nor by_date is set, so both reversed ranges must come back as they were.
  idle.rpd_first = 10, idle.rpd_last = 5;
  idle.period_from.year = 2009, idle.period_to.year = 2007;
  FilterJournal(journal, idle, report);
  EXPECT_EQ(idle.rpd_last, 5);
  EXPECT_EQ(idle.period_to.year, 2007);
}

TEST(FilterEngine, GrowsBeyondFourThousandMatches) {
  // Every row is admitted by six tests; the result still lists each once.
  const int rows = 5000;
  JournalTable journal;
  journal.SetRowCount(rows + 1);
  // Starts with the number column, unlike RowSpec. The other cells are chosen to meet the source,
  // date and event groups all at once.
  const TableRow row = {"",          "01.03.07",     "10:00:00", Ru("Взят"),
                        Ru("пульт"), Ru("Тревога:"), Ru("пульт")};
  for (int r = 1; r <= rows; ++r)
    test::SetRow(journal, r, row);
  FilterCriteria c;
  c.by_system = c.pult = true;
  Period(c, 1, 1, 2007, 31, 12, 2007);
  c.by_event = c.event[kOnLine] = c.event[kAlarm] = true;
  JournalTable report;
  FilterJournal(journal, c, report);
  // Listing a row once for each test it passes would give several times this count.
  EXPECT_EQ(report.RowCount(), rows + 1);
  // The three blanks are a fixed prefix and not padding to a width: 5000 has as many in front of
  // it as 1 has.
  EXPECT_EQ(report.Cell(kNumberColumn, rows), "   5000");
}

}  // namespace
}  // namespace journex
