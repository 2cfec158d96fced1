// Searches recorded from the window's panel positions: a journal with hits
// and near misses for every criterion, and for each of many criteria sets
// the admitted rows (their number and a hash of their row numbers) and the
// ends the search shows normalised. The criteria go through the panel's
// mapping from list positions to values, so a change in that mapping, in
// the normalisation or in a criterion's test shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/save_open.hpp"
#include "filter/filter_engine.hpp"
#include "filter/filter_panel.hpp"
#include "journal/journal_table.hpp"

namespace journex {
namespace {

const std::string kData = JOURNEX_SEARCH_VECTORS;

// FNV-1a of the admitted journal rows' numbers, each followed by a blank.
std::uint64_t RowsHash(const JournalTable& journal, const JournalTable& report, int& count) {
  std::uint64_t hash = 14695981039346656037ull;
  count = 0;
  if (IsEmptySearchResult(report))
    return hash;
  int r = 1;
  for (int i = 1; i < report.RowCount(); ++i) {
    while (r < journal.RowCount() && report.EventLine(i) != journal.EventLine(r))
      ++r;
    for (char ch : std::to_string(r) + " ")
      hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    ++count;
    ++r;
  }
  return hash;
}

TEST(SearchVectors, EveryRecordedSearchAdmitsTheSameRows) {
  JournalTable journal = MakeStartupJournalTable();
  JournalTable report = MakeStartupJournalTable();
  ASSERT_EQ(OpenJournalFile(kData + "/search_journal.mes", journal, report), OpenOutcome::kOpened);
  ASSERT_EQ(journal.RowCount(), 402);

  std::ifstream vectors(kData + "/search_vectors.txt");
  ASSERT_TRUE(vectors) << kData;
  std::string line;
  int tested = 0;
  while (std::getline(vectors, line)) {
    std::istringstream in(line);
    const auto next = [&in] {
      long value = 0;
      in >> value;
      return static_cast<int>(value);
    };
    // Check boxes and list positions, in the order the panel lists them.
    FilterCriteria c;
    c.by_system = next(), c.pult = next(), c.rpu = next();
    for (bool& b : c.rpu_number)
      b = next();
    c.rpd = next();
    const int rpd1 = next(), rpd2 = next();
    c.rpd_first = RpdNumberAt(rpd1), c.rpd_last = RpdNumberAt(rpd2);
    c.gsm = next();
    c.by_zone = next();
    for (bool& b : c.zone)
      b = next();
    c.by_date = next();
    const int d1 = next(), m1 = next(), y1 = next(), d2 = next(), m2 = next(), y2 = next();
    c.period_from = PeriodDateAt(d1, m1, y1);
    c.period_to = PeriodDateAt(d2, m2, y2);
    c.by_event = next();
    for (bool& b : c.event)
      b = next();
    std::string bar;
    in >> bar;
    const int rpd2_shown = next(), d2_shown = next(), m2_shown = next(), y2_shown = next();
    in >> bar;
    int expected_count = 0;
    std::string expected_hash;
    in >> expected_count >> expected_hash;
    ASSERT_TRUE(in) << line;

    FilterJournal(journal, c, report);
    int count = 0;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(RowsHash(journal, report, count)));
    EXPECT_EQ(count, expected_count) << line;
    EXPECT_EQ(hash, expected_hash) << line;
    // The ends shown afterwards, as list positions.
    FilterPanel panel(1, 1, 2006);
    panel.TakeNormalised(c);
    EXPECT_EQ(panel.Position(kRpd2List), rpd2_shown) << line;
    EXPECT_EQ(panel.Position(kDateToList), d2_shown) << line;
    EXPECT_EQ(panel.Position(kMonthToList), m2_shown) << line;
    EXPECT_EQ(panel.Position(kYearToList), y2_shown) << line;
    ++tested;
  }
  EXPECT_EQ(tested, 1200);
}

}  // namespace
}  // namespace journex
