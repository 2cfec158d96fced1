/*
 * Checks how a journal and an archive file are compared and, where they fit together, joined into
 * one list. Decide builds a FileSync from short event lists; the tests then read its Decision()
 * for the case number and the refusal text, and its Merged() list through Listed, which brings it
 * into the shape FileLines gives the expected lines. Hours mostly serve as event identities, so
 * overlaps and gaps can be read off the numbers. Trouble shows in three ways, tested apart: a
 * refusal by the case table, a refusal before it with case 0, and a thrown ErrorReport.
 */
#include "archive/merged_lines.hpp"
#include "archive/sync_decision.hpp"
#include "archive/sync_texts.hpp"

#include <gtest/gtest.h>

#include "support/sync_fixture.hpp"
#include "base/error.hpp"
#include "journal/event_time.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

using test::Ev;
using test::FileLines;
using test::JournalOf;
using test::SharedTextOfLines;

// The decision on a journal and a chosen file's lines.
FileSync Decide(const std::vector<std::string>& journal, const Lines& file) {
  // Both arguments are temporaries that end with this statement, so the returned FileSync must not
  // need them when a test later reads its merged list.
  return FileSync(JournalOf(journal), SharedTextOfLines(file));
}

// The merged list as a journal file's lines: the count line, then the list.
Lines Listed(const MergedLines& merged) {
  Lines lines{Decimal(static_cast<long long>(merged.size()))};
  for (std::size_t k = 0; k < merged.size(); ++k)
    lines.emplace_back(merged[k]);
  return lines;
}

// A second event at the same moment as Ev(hour, minute), with another text.
std::string Twin(int hour, int minute = 0) {
  return Ev(hour, minute, "#");
}

// A marker has the cells of an event line, split by the Latin letter R, but a single blank stands
// for the date and "!!!" for the time. The argument fills the last cell, so it carries the bounds,
// the unit and the closing "    !!!" with its four blanks.
std::string Marker(const char* period_utf8) {
  return Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR") + Ru(period_utf8) + "R";
}

// One row of the case table. A row has either a message number or a merged list: for a refusal the
// list stays empty, for a join the message is 0.
struct CaseSpec {
  int sync_case;
  std::vector<std::string> journal;
  std::vector<std::string> file;
  int message;                      // 0 for a join
  std::vector<std::string> merged;  // event lines of a join
};

// Every case of the case table, each built so that its membership tests and
// time conditions hold.
std::vector<CaseSpec> Cases() {
  // Row 5 shows an overlap: the file ends with hours 3 and 4, the journal begins with them, and
  // the join lists 1 to 6 once. Rows 18 and 23 share no line, so a marker with the two bounding
  // hours goes between the lists. Row 9 needs Twin, because both lists begin at the same moment
  // with different lines. Case and message numbers are not the same thing: cases 6 and 9 both give
  // message 5, cases 7 and 15 both give message 6.
  return {
      {1, {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5)}, {Ev(2), Ev(3), Ev(4)}, 1, {}},
      {2, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(1), Ev(2), Ev(3)}, 2, {}},
      {3, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(2), Ev(3)}, 3, {}},
      {4, {Ev(1), Ev(2), Ev(3)}, {Ev(1, 30), Ev(3)}, 4, {}},
      {5,
       {Ev(3), Ev(4), Ev(5), Ev(6)},
       {Ev(1), Ev(2), Ev(3), Ev(4)},
       0,
       {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5), Ev(6)}},
      {6, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(2)}, 5, {}},
      {7, {Ev(1), Ev(2), Ev(3)}, {Ev(1, 30), Ev(2)}, 6, {}},
      {8, {Ev(1), Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(3), Ev(4)}, 7, {}},
      {9, {Ev(1), Twin(1), Ev(3)}, {Twin(1), Ev(3), Ev(4)}, 5, {}},
      {10,
       {Ev(1), Ev(2), Ev(3), Ev(4)},
       {Ev(3), Ev(4), Ev(5), Ev(6)},
       0,
       {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5), Ev(6)}},
      {11, {Ev(1), Ev(2), Ev(3)}, {Ev(2), Ev(4)}, 8, {}},
      {12, {Ev(1), Ev(2), Ev(5)}, {Ev(2), Ev(3)}, 9, {}},
      {13, {Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(3), Ev(4)}, 7, {}},
      {14, {Ev(2), Ev(3)}, {Ev(1), Ev(3), Ev(4)}, 10, {}},
      {15, {Ev(2), Ev(3)}, {Ev(2, 30), Ev(3), Ev(4)}, 6, {}},
      {16, {Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(4)}, 11, {}},
      {17, {Ev(2), Ev(5)}, {Ev(1), Ev(2), Ev(3)}, 9, {}},
      {18,
       {Ev(5), Ev(6)},
       {Ev(1), Ev(2)},
       0,
       {Ev(1), Ev(2), Marker("2-5 час.    !!!"), Ev(5), Ev(6)}},
      {19, {Ev(2), Ev(5)}, {Ev(1), Ev(3)}, 12, {}},
      {20, {Ev(2), Ev(3)}, {Ev(1), Ev(5)}, 13, {}},
      {21, {Ev(1), Ev(5)}, {Ev(2), Ev(3)}, 14, {}},
      {22, {Ev(1), Ev(3)}, {Ev(2), Ev(5)}, 15, {}},
      {23,
       {Ev(1), Ev(2)},
       {Ev(4), Ev(5)},
       0,
       {Ev(1), Ev(2), Marker("2-4 час.    !!!"), Ev(4), Ev(5)}},
  };
}

TEST(Synchronise, EveryCaseOfTheCaseTable) {
  for (const CaseSpec& c : Cases()) {
    const FileSync sync = Decide(c.journal, FileLines(c.file));
    const SyncDecision& decision = sync.Decision();
    EXPECT_EQ(decision.sync_case, c.sync_case);
    if (c.message != 0) {
      EXPECT_TRUE(decision.Refused()) << "case " << c.sync_case;
      EXPECT_EQ(decision.refusal, SyncCaseMessage(c.message)) << "case " << c.sync_case;
      // MessageOfCase goes from the case number straight to the text, so it is held to the same
      // message as the decision; for case 7 that is message 6.
      EXPECT_EQ(MessageOfCase(c.sync_case), SyncCaseMessage(c.message));
      EXPECT_TRUE(sync.Merged().empty());
    } else {
      // This must be an ASSERT, since the next check dereferences decision.join, which a refusal
      // does not fill. A failure here ends the whole test, not just this row.
      ASSERT_FALSE(decision.Refused()) << "case " << c.sync_case;
      // Only the joins without a common bound ask first.
      EXPECT_EQ(decision.join->AsksGapQuestion(), c.sync_case == 18 || c.sync_case == 23);
      EXPECT_EQ(Listed(sync.Merged()), FileLines(c.merged)) << "case " << c.sync_case;
      EXPECT_TRUE(MessageOfCase(c.sync_case).empty());
    }
  }
}

TEST(Synchronise, MessagesKeepTheirExactWording) {
  // Double blanks and spellings are part of the texts.
  EXPECT_EQ(SyncCaseMessage(7),
            Ru("Архивный файл не обновлен, т.к. все события  на вкладке 'Содержимое журнала' "
               "содержатся в указанном файле."));
  EXPECT_NE(SyncCaseMessage(13).find(Ru("событий  указанного")), std::string::npos);
  EXPECT_NE(SyncCaseMessage(3).find(Ru("потеренных данных")), std::string::npos);
  EXPECT_NE(GapQuestion().find(Ru("Продожить?")), std::string::npos);
  // The closing blank belongs to the question; trimming the text would break this check.
  EXPECT_EQ(ChooseFileQuestion().back(), ' ');
  // A match of rfind at position 0, searched from 0, means "starts with". The opening is common to
  // all 15 messages, so the inner loop then makes sure that the remainders differ in each of the
  // 105 pairs.
  for (int m = 1; m <= 15; ++m) {
    EXPECT_EQ(SyncCaseMessage(m).rfind(Ru("Архивный файл не обновлен, т.к. "), 0), 0u) << m;
    for (int other = m + 1; other <= 15; ++other)
      EXPECT_NE(SyncCaseMessage(m), SyncCaseMessage(other)) << m << " " << other;
  }
}

TEST(Synchronise, JoinsCountAndPlaceTheirLines) {
  struct Join {
    const char* name;
    std::vector<std::string> journal;
    std::vector<std::string> file;
    std::vector<std::string> merged;
  };
  // In the sums below, b is the number of file lines, p and q are the places in the file, from 1,
  // of the journal's first and last event, and n counts the journal's rows with its header row.
  // Six events therefore give n = 7, and p = 4 gives 3 + 6 = 9 lines. The markers name the largest
  // unit that differs: 3:15 to 10:20 gives hours 3-10, 2:10 to 2:40 gives minutes 10-40, and equal
  // moments give 0-0 seconds.
  const Join joins[] = {
      // F1..F5 with F4 = J1 and F5 = J2: (p - 1) + (n - 1) = 3 + 6.
      {"overlap, file first",
       {Ev(4), Ev(5), Ev(6), Ev(7), Ev(8), Ev(9)},
       {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5)},
       {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5), Ev(6), Ev(7), Ev(8), Ev(9)}},
      // The journal stands in place of the file's lines from p on, even where
      // they differ.
      {"overlap, file first, file lines after p dropped",
       {Ev(3), Twin(4), Ev(5), Ev(6)},
       {Ev(1), Ev(3), Ev(4), Ev(5)},
       {Ev(1), Ev(3), Twin(4), Ev(5), Ev(6)}},
      // p is the first identical line.
      {"overlap, file first, duplicate lines",
       {Ev(3), Ev(4)},
       {Ev(1), Ev(3), Ev(3)},
       {Ev(1), Ev(3), Ev(4)}},
      // (n - 1) + (b - q) = 3 + 2.
      {"overlap, journal first",
       {Ev(1), Ev(2), Ev(3)},
       {Ev(2), Ev(3), Ev(4), Ev(5)},
       {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5)}},
      // b + n = 3 + 1 + 2.
      {"gap, file first",
       {Ev(10, 20), Ev(11)},
       {Ev(1), Ev(2), Ev(3, 15)},
       {Ev(1), Ev(2), Ev(3, 15), Marker("3-10 час.    !!!"), Ev(10, 20), Ev(11)}},
      // Same moment, different texts, nothing shared: F-last <= J-first.
      {"gap, file first, same moment",
       {Ev(5), Ev(6)},
       {Ev(1), Twin(5)},
       {Ev(1), Twin(5), Marker("0-0 сек.    !!!"), Ev(5), Ev(6)}},
      {"gap, journal first",
       {Ev(1), Ev(2, 10)},
       {Ev(2, 40), Ev(3)},
       {Ev(1), Ev(2, 10), Marker("10-40 мин.    !!!"), Ev(2, 40), Ev(3)}},
  };
  for (const Join& j : joins) {
    const FileSync sync = Decide(j.journal, FileLines(j.file));
    ASSERT_FALSE(sync.Decision().Refused()) << j.name;
    EXPECT_EQ(Listed(sync.Merged()), FileLines(j.merged)) << j.name;
  }
}

// The merged list keeps what its lines lie in: it outlives the
// synchronisation and the journal table, whose rows it copied.
TEST(Synchronise, MergedListOutlivesTheJournalAndTheSync) {
  // Declared outside the block so that the list is read after both the journal and the FileSync
  // are destroyed.
  MergedLines merged;
  {
    JournalTable journal = JournalOf({Ev(3), Ev(4)});
    const FileSync sync(journal, SharedTextOfLines(FileLines({Ev(1), Ev(3)})));
    merged = sync.Merged();
    // Row 1 is Ev(3), the line at which the journal takes over in the merged list. A list that
    // still looked into the table would show "changed" there.
    journal.SetCell(kEventColumn, 1, "changed");
  }
  EXPECT_EQ(Listed(merged), FileLines({Ev(1), Ev(3), Ev(4)}));
}

TEST(Synchronise, GapAcrossMonthsNamesTheFirstDifferingUnit) {
  // Little more than an hour lies between the two events, yet day, month and hour all differ. The
  // year is equal, so the month is the first differing unit and the marker says 2-3 months.
  const std::string earlier = "28.02.07R23:10:05R" + Ru("Взят") + "RRRR";
  const std::string later = "01.03.07R00:20:00R" + Ru("Снят") + "RRRR";
  EXPECT_EQ(LostEventsMarkerLine(earlier, later), Marker("2-3 мес.    !!!"));
  EXPECT_TRUE(IsLostEventsMarker(LostEventsMarkerLine(earlier, later)));
}

// The journal's last event and the file's first share the moment 3:00 but not the text. With the
// journal first, a gap join needs a strictly earlier journal end, so this is refused; with the
// file first, equal moments do join, as the "0-0" marker row shows.
TEST(Synchronise, SameMomentBoundsDecideCase22NotCase23) {
  const FileSync sync = Decide({Ev(1), Ev(3)}, FileLines({Twin(3), Ev(5)}));
  EXPECT_EQ(sync.Decision().sync_case, 22);
  EXPECT_EQ(sync.Decision().refusal, SyncCaseMessage(15));
}

TEST(Synchronise, RefusalsBeforeTheCaseTable) {
  struct Case {
    const char* name;
    JournalTable journal;
    Lines file;
    std::string message;
  };
  JournalTable empty_date = JournalOf({Ev(1)});
  // Row 0 is the header, so this blanks the first event's date, which alone makes the journal
  // count as empty.
  empty_date.SetCell(kDateColumn, 1, "");
  // JournalSyncRefusal looks at the journal alone, so the file member stays empty in these rows.
  const Case journal_cases[] = {
      {"empty journal", JournalTable(), {}, EmptyJournalSyncMessage()},
      {"empty first date", empty_date, {}, EmptyJournalSyncMessage()},
      {"journal out of order", JournalOf({Ev(3), Ev(2)}), {}, JournalNotChronologicalMessage()},
  };
  for (const Case& c : journal_cases)
    EXPECT_EQ(JournalSyncRefusal(c.journal), c.message) << c.name;
  EXPECT_EQ(JournalSyncRefusal(JournalOf({Ev(2), Ev(3)})), std::nullopt);

  const Case file_cases[] = {
      {"foreign file", JournalOf({Ev(1)}), Lines{"1", "hello world"}, ForeignFileSyncMessage()},
      {"file out of order", JournalOf({Ev(9)}), FileLines({Ev(3), Ev(2)}),
       FileNotChronologicalMessage()},
  };
  for (const Case& c : file_cases) {
    const FileSync sync(c.journal, SharedTextOfLines(c.file));
    EXPECT_TRUE(sync.Decision().Refused()) << c.name;
    EXPECT_EQ(sync.Decision().refusal, c.message) << c.name;
    // Case 0 tells a refusal made before the case table from one of its numbered rows.
    EXPECT_EQ(sync.Decision().sync_case, 0) << c.name;
  }
}

TEST(Synchronise, UnreadableFilesAreErrorReports) {
  const JournalTable journal = JournalOf({Ev(5)});
  // These files cannot be judged at all, so constructing the FileSync throws and there is no
  // decision to read. The count must be a number from 1 up to the event lines present: "3" above
  // two lines fails, as does "0" above one.
  const std::pair<const char*, Lines> cases[] = {
      {"one line", Lines{"1"}},
      {"second line too short to test", Lines{"1", "01.03.07"}},
      {"count not a number", Lines{"x", Ev(1)}},
      {"count beyond the lines", Lines{"3", Ev(1), Ev(2)}},
      {"count below 1", Lines{"0", Ev(1)}},
      {"bound without a timestamp", Lines{"2", Ev(1), "01.03.07R1x:00:00RRRRR"}},
      {"only marker lines", Lines{"1", Marker("1-2 дн.    !!!")}},
  };
  for (const auto& [name, lines] : cases)
    EXPECT_THROW(FileSync(journal, SharedTextOfLines(lines)), ErrorReport) << name;
  // Lines after the counted ones are not part of the file's set.
  EXPECT_EQ(FileSync(journal, SharedTextOfLines(Lines{"1", Ev(1), "garbage"})).Decision().sync_case,
            18);
  // A journal of marker lines only has no bound either.
  EXPECT_THROW(JournalSyncRefusal(JournalOf({Marker("1-2 дн.    !!!")})), ErrorReport);
}

// Bounds come from the nearest line that is not a lost-events marker; the
// markers stay where they are.
TEST(Synchronise, MarkerLinesAtTheEdgesAreNotBounds) {
  const std::string m = Marker("1-2 дн.    !!!");
  struct Case {
    const char* name;
    std::vector<std::string> journal;
    std::vector<std::string> file;
    int sync_case;
    std::vector<std::string> merged;
  };
  // Places still count the marker: in the first row Ev(4) is the file's third line, so the marker
  // and Ev(3) stay in front of the journal. In the second row the marker lies behind the shared
  // Ev(4) and goes with the file lines that the journal replaces.
  const Case cases[] = {
      {"archive beginning with a marker",
       {Ev(4), Ev(5), Ev(6)},
       {m, Ev(3), Ev(4)},
       5,
       {m, Ev(3), Ev(4), Ev(5), Ev(6)}},
      {"archive ending with a marker", {Ev(4), Ev(5)}, {Ev(3), Ev(4), m}, 5, {Ev(3), Ev(4), Ev(5)}},
      {"journal opened from such an archive",
       {m, Ev(1), Ev(2)},
       {Ev(4), Ev(5)},
       23,
       {m, Ev(1), Ev(2), Marker("2-4 час.    !!!"), Ev(4), Ev(5)}},
      {"journal with a marker inside",
       {Ev(1), m, Ev(3)},
       {Ev(3), Ev(4)},
       10,
       {Ev(1), m, Ev(3), Ev(4)}},
      {"both begin with a marker, the same events", {m, Ev(1), Ev(2)}, {m, Ev(1), Ev(2)}, 1, {}},
  };
  for (const Case& c : cases) {
    const FileSync sync = Decide(c.journal, FileLines(c.file));
    EXPECT_EQ(sync.Decision().sync_case, c.sync_case) << c.name;
    // An empty list marks a row that expects a refusal, where the case number is the whole check.
    if (!c.merged.empty()) {
      EXPECT_EQ(Listed(sync.Merged()), FileLines(c.merged)) << c.name;
    }
  }
  // The journal's own order test skips the marker row too.
  EXPECT_EQ(JournalSyncRefusal(JournalOf({m, Ev(3), Ev(4)})), std::nullopt);
  // Skipping the marker must not hide disorder among the events behind it.
  EXPECT_EQ(JournalSyncRefusal(JournalOf({m, Ev(4), Ev(3)})), JournalNotChronologicalMessage());
}

}  // namespace
}  // namespace journex
