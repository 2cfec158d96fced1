// The statistics' counts: the kind of every event the decoder writes, the
// days from the first event to the last with the empty ones as gaps, the
// period, the partitions, and the counts of a generated journal against a
// count made here from its rows.
#include "export/event_stats.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive_generator.hpp"
#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "journal/event_time.hpp"
#include "journal/vocabulary.hpp"
#include "support/file_text.hpp"

namespace journex {
namespace {

// Checks how events are classified by kind and counted by day and partition, and how the totals
// are printed. Line builds a journal line with a fixed time and empty detail and source, leaving
// date, event and area as the parts that vary. The tests turn such lines into a table, pass it to
// CountEvents and compare the kinds, days, groups and undated rows it returns. KindCounts lists
// its numbers as alarms, faults, armings, restorals and others throughout. A generated journal is
// counted a second time by simpler means, and the last test covers the CSV and the terminal
// tables.
std::string Line(const std::string& date, const std::string& event, const std::string& area) {
  return date + "R10:00:00R" + event + "R" + area + "RRR";
}

TEST(EventStats, EveryEventCodeHasItsKind) {
  using K = EventKind;
  // By code: power on; arming 1-6; faults 7-10; restorals 11-14; attention;
  // alarms and fires 16-19; faults 20-29; restorals 30-37; alarms 38-41.
  std::vector<K> expected = {K::kOther};
  // The runs are appended in code order, so their lengths decide which code each kind lands on:
  // 1+6+4+4+1+4+10+8+4 makes 42 entries, for codes 0 to 41.
  expected.insert(expected.end(), 6, K::kArming);
  expected.insert(expected.end(), 4, K::kFault);
  expected.insert(expected.end(), 4, K::kRestoral);
  expected.push_back(K::kOther);
  expected.insert(expected.end(), 4, K::kAlarm);
  expected.insert(expected.end(), 10, K::kFault);
  expected.insert(expected.end(), 8, K::kRestoral);
  expected.insert(expected.end(), 4, K::kAlarm);
  // Has to stop the test on a mismatch, because the loop below indexes the list by code.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kEventCodes));
  for (int code = 0; code < kEventCodes; ++code)
    EXPECT_EQ(KindOfEvent(EventVocabulary(code).event), expected[static_cast<std::size_t>(code)])
        << code << " " << ToUtf8(EventVocabulary(code).event);
  // The word a lost-events marker carries as its event is no known event text, so it falls to
  // kOther, as an empty text does.
  EXPECT_EQ(KindOfEvent(Ru("ВОЗМОЖНА")), K::kOther);
  EXPECT_EQ(KindOfEvent(""), K::kOther);
}

TEST(EventStats, DaysWithoutEventsAreGaps) {
  struct Case {
    const char* name;
    std::vector<std::string> dates;  // one event each
    // Written with a four-digit year, as DayText gives it, unlike the input dates.
    std::vector<std::string> days;   // every day listed
    std::vector<long long> totals;
  };
  // The range runs from the earliest date to the latest, not from the first row to the last: "out
  // of order" starts with 3 January but must list from the 1st.
  const Case cases[] = {
      {"two days apart", {"01.03.07", "04.03.07"},
       {"01.03.2007", "02.03.2007", "03.03.2007", "04.03.2007"}, {1, 0, 0, 1}},
      {"leap day", {"28.02.08", "01.03.08"}, {"28.02.2008", "29.02.2008", "01.03.2008"}, {1, 0, 1}},
      {"year end", {"31.12.07", "31.12.07", "01.01.08"}, {"31.12.2007", "01.01.2008"}, {2, 1}},
      {"out of order", {"03.01.09", "01.01.09"}, {"01.01.2009", "02.01.2009", "03.01.2009"},
       {1, 0, 1}},
      {"one day", {"15.06.10"}, {"15.06.2010"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    for (const std::string& date : c.dates)
      lines.push_back(Line(date, "Взят", "раздел №1"));
    const EventStatistics stats = CountEvents(test::TableOfUtf8Lines(lines));
    std::vector<std::string> days;
    std::vector<long long> totals;
    for (const DayCounts& d : stats.days) {
      days.push_back(DayText(d.day));
      // The events are all "Взят", so the arming count alone is the day's total.
      totals.push_back(d.counts[static_cast<std::size_t>(EventKind::kArming)]);
    }
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(totals, c.totals);
  }
}

TEST(EventStats, UndatedRowsPeriodAndPartitions) {
  const JournalTable table = test::TableOfUtf8Lines({
      Line("01.03.07", "Тревога", "раздел №12"),
      Line("01.03.07", "Взят", "раздел №1 (склад)"),
      Line("02.03.07", "Снят", "раздел №1"),
      Line("02.03.07", "Неисправность ", "системы"),
      " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R",
      Line("31.02.07", "Взят", "раздел №1"),  // no such day
      Line("1.3.07", "Взят", "раздел №1"),    // not dd.mm.yy
      Line("05.03.07", "Включение питания:", "пульт"),
      Line("05.03.07", "Восстановление", "системы"),
  });
  const EventStatistics all = CountEvents(table);
  // The marker, 31 February and "1.3.07" have no usable date. They stay out of the kinds, the
  // total and the partitions, which leaves 6 of the 9 rows.
  EXPECT_EQ(all.undated, 3);
  EXPECT_EQ(all.kinds, (KindCounts{1, 1, 2, 1, 1}));
  EXPECT_EQ(all.Total(), 6);
  // 1 to 5 March, with the 3rd and 4th present though they have no events.
  EXPECT_EQ(all.days.size(), 5u);
  std::vector<std::pair<std::string, KindCounts>> groups;
  for (const GroupCounts& g : all.partitions)
    groups.emplace_back(ToUtf8(g.name), g.counts);
  // "раздел №1 (склад)" and "раздел №1" fall into one group with 2 armings; the two undated rows
  // of that partition would have made it 4. Partition 1 precedes 12 although 12 comes first in the
  // table, and the other areas follow.
  const std::vector<std::pair<std::string, KindCounts>> expected_groups = {
      {"раздел №1", {0, 0, 2, 0, 0}},
      {"раздел №12", {1, 0, 0, 0, 0}},
      {"пульт", {0, 0, 0, 0, 1}},
      {"системы", {0, 1, 0, 1, 0}},
  };
  EXPECT_EQ(groups, expected_groups);

  // The period keeps the dated events within it, both ends included.
  const EventStatistics period =
      CountEvents(table, DayPeriod{{2007, 3, 2}, {2007, 3, 5}});
  // Under a period, rows without a date are left out of the undated count too.
  EXPECT_EQ(period.undated, 0);
  // The alarm and one arming of 1 March drop out; "Снят" on the 2nd is the arming that remains.
  EXPECT_EQ(period.kinds, (KindCounts{0, 1, 1, 1, 1}));
  ASSERT_EQ(period.days.size(), 4u);
  EXPECT_EQ(DayText(period.days.front().day), "02.03.2007");
  EXPECT_EQ(DayText(period.days.back().day), "05.03.2007");
  // Every day of the period is listed, with events or without.
  const EventStatistics wider = CountEvents(table, DayPeriod{{2007, 2, 27}, {2007, 3, 3}});
  ASSERT_EQ(wider.days.size(), 5u);
  EXPECT_EQ(DayText(wider.days.front().day), "27.02.2007");
  EXPECT_EQ(wider.days.front().counts, KindCounts{});
  // The days are 27 and 28 February, then 1 March at index 2, with its alarm and its arming.
  EXPECT_EQ(wider.days[2].counts, (KindCounts{1, 0, 1, 0, 0}));
  const EventStatistics leap_year = CountEvents(table, DayPeriod{{2008, 1, 1}, {2008, 12, 31}});
  // A period that misses the events entirely still lists its days, here those of a leap year.
  EXPECT_EQ(leap_year.days.size(), 366u);
  EXPECT_EQ(leap_year.Total(), 0);
  // A period whose end precedes its start gives no days.
  EXPECT_TRUE(CountEvents(table, DayPeriod{{2007, 3, 5}, {2007, 3, 1}}).days.empty());
}

TEST(EventStats, GeneratedJournalAgainstACountOfItsRows) {
  journalgen::ArchiveShape shape;
  shape.events = 30000;
  shape.days = 500;
  shape.markers = 5;
  LargeText lines;
  const long long count = journalgen::GenerateArchiveLines(shape, [&](std::string_view line) {
    lines.append(line);
    lines.append("\r\n");
  });
  auto text = std::make_shared<LargeText>(std::to_string(count) + "\r\n");
  text->append(lines);
  JournalTable table = MakeStartupJournalTable();
  FillJournalFromText(text, table);

  // The count made here: by date text and the event's first word.
  std::map<std::string, KindCounts> by_date;  // "yyyymmdd"
  long long markers = 0;
  // The numbers are positions in KindCounts. No word here begins another, so at most one of them
  // matches an event.
  const std::vector<std::pair<std::string, int>> words = {
      {Ru("Тревога"), 0}, {Ru("Пожар"), 0}, {Ru("Неисправность"), 1}, {Ru("Взят"), 2},
      {Ru("Снят"), 2},    {Ru("Восстановление"), 3}};
  for (int r = 1; r < table.RowCount(); ++r) {
    const std::string line(table.EventLine(r));
    // Must come before the date is cut out of the line, since a marker has none at those
    // positions.
    if (IsLostEventsMarker(line)) {
      ++markers;
      continue;
    }
    const std::string event(table.Cell(kEventColumn, r));
    // Position 4, the other kinds, stands unless a word matches.
    int kind = 4;
    for (const auto& [word, k] : words)
      if (event.compare(0, word.size(), word) == 0)
        kind = k;
    // "14.12.07" gives the key "20071214". A new key starts with zero counts, which the increment
    // relies on.
    ++by_date["20" + line.substr(6, 2) + line.substr(3, 2) + line.substr(0, 2)]
              [static_cast<std::size_t>(kind)];
  }
  const EventStatistics stats = CountEvents(table);
  EXPECT_EQ(stats.undated, markers);
  // The generator's count includes the markers, while Total leaves out undated rows, so the two
  // parts must add up to it.
  EXPECT_EQ(stats.Total() + markers, count);
  ASSERT_FALSE(stats.days.empty());
  std::size_t found = 0;
  for (std::size_t i = 0; i < stats.days.size(); ++i) {
    const CalendarDate d = stats.days[i].day;
    if (i > 0) {
      // Each day has to be the one after its predecessor, which rules out gaps, repeats and wrong
      // order at once.
      ASSERT_EQ(d, NextDay(stats.days[i - 1].day));
    }
    char key[16];
    std::snprintf(key, sizeof key, "%04d%02d%02d", d.year, d.month, d.day);
    const auto it = by_date.find(key);
    if (it == by_date.end()) {
      // A day that the count made here does not know must still be listed, with zeros.
      EXPECT_EQ(stats.days[i].counts, KindCounts{}) << key;
    } else {
      EXPECT_EQ(stats.days[i].counts, it->second) << key;
      ++found;
    }
  }
  // The loop walks only the days the statistics list; this catches a date they leave out.
  EXPECT_EQ(found, by_date.size());
}

TEST(EventStats, TablesForTheTerminal) {
  // Events on the 1st and 3rd leave 2 March as an empty day for the table by day, and the marker
  // supplies the undated row.
  const EventStatistics stats = CountEvents(test::TableOfUtf8Lines({
      Line("01.03.07", "Тревога", "раздел №1 (склад; двор)"),
      Line("03.03.07", "Взят", "раздел №1"),
      " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R",
  }));
  // The one CSV form: byte-order mark, ";" and CR LF, as the export's.
  ByteOutput csv;
  AppendStatisticsCsv(csv, stats, StatisticsView::kByKind);
  // Rows and columns are both kinds, so numbers stand only on the diagonal and in the totals. The
  // undated row comes after the total of 2 and is not part of it.
  EXPECT_EQ(csv.Text(),
            "\xEF\xBB\xBF"
            "Вид событий;Тревоги и пожары;Неисправности;Взятия и снятия;Восстановления;Прочие;"
            "Всего\r\n"
            "Тревоги и пожары;1;0;0;0;0;1\r\n"
            "Неисправности;0;0;0;0;0;0\r\n"
            "Взятия и снятия;0;0;1;0;0;1\r\n"
            "Восстановления;0;0;0;0;0;0\r\n"
            "Прочие;0;0;0;0;0;0\r\n"
            "Всего;1;0;1;0;0;2\r\n"
            "Без даты;1\r\n");
  // The table by kind says which event texts each kind gathers.
  const std::string by_kind = ToUtf8(StatisticsTable(stats, StatisticsView::kByKind));
  // The line breaks at both ends make this match a whole line, so an additional event text in the
  // list would fail it.
  EXPECT_NE(by_kind.find("\n  Тревоги и пожары: «Тревога», «Пожар»\n"), std::string::npos)
      << by_kind;
  EXPECT_NE(by_kind.find("\n  Прочие: «Включение питания:», «Внимание» и любой другой\n"),
            std::string::npos)
      << by_kind;
  const std::string by_day = ToUtf8(StatisticsTable(stats, StatisticsView::kByDay));
  const std::string header =
      "Дата        Тревоги и пожары  Неисправности  Взятия и снятия  Восстановления  Прочие  "
      "Всего\n";
  EXPECT_EQ(by_day.substr(0, header.size()), header);
  // The empty day is printed with zeros, each number aligned to the right edge of its heading.
  EXPECT_NE(by_day.find("\n02.03.2007                 0              0                0        "
                        "       0       0      0\n"),
            std::string::npos)
      << by_day;
}

}  // namespace
}  // namespace journex
