// The contract of every site book back end: what the commands rely on,
// concurrency included.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "book_backends.hpp"
#include "filter/filter_engine.hpp"

namespace journex {
namespace {

using test::BookBackend;

// Runs the same behavioural tests against each back end that BookBackends() lists, reaching it
// through the SiteBook interface alone. SetUp makes a place for the test and opens a book in it;
// tests that need a second connection open another from the same place. Plain history writes go
// through Set, which hands the current revision to Store, and History then streams the lines back
// and checks their positions. Tests of stale revisions, failures and competing writers call Store
// directly, because there the revision or the line callback is what varies.
class BookContract : public ::testing::TestWithParam<BookBackend> {
 protected:
  void SetUp() override {
    place_ = GetParam().make();
    // A back end with no place to offer is skipped rather than failed. GTEST_SKIP returns from
    // SetUp with book_ still null, and GoogleTest then leaves the test body out, so book() needs
    // no null check.
    if (!place_)
      GTEST_SKIP() << test::kNoTestServer;
    book_ = place_->Open();
  }
  SiteBook& book() { return *book_; }
  test::BookPlace& place() { return *place_; }

  // Returns the history's texts in streaming order. Positions are checked on the way, so a test
  // that compares only texts still notices a gap or a wrong order.
  std::vector<std::string> History(SiteId site) {
    std::vector<std::string> lines;
    LinePosition expected = book().Span(site).first;
    book().StreamLines(site, [&](const HistoryLine& line) {
      // Positions must run on without a gap from the span's first, which may be negative: a
      // history that starts at -2 has to give -2, -1, 0 and so on.
      EXPECT_EQ(line.position, expected++);
      lines.push_back(line.line);
    });
    return lines;
  }
  // The reader is a temporary and is gone when this returns, so no view of the history is held
  // open while a following Store runs.
  std::int64_t Revision(SiteId site) { return book().ReadHistory(site)->Revision(); }
  // Stores a change with no read attached, against the revision of this moment. A fatal failure
  // here ends only this helper, not the test that called it, so the test's later checks still run.
  void Set(SiteId site, HistoryChange::Kind kind, LinePosition from,
           const std::vector<std::string>& lines) {
    ASSERT_TRUE(book().Store(site, Revision(site), nullptr, test::LinesChange(lines, kind, from)));
  }

 private:
  // Members are destroyed in reverse order, so the book is closed before the place it lives in
  // goes away. Keep place_ declared first.
  std::unique_ptr<test::BookPlace> place_;
  std::unique_ptr<SiteBook> book_;
};

TEST_P(BookContract, SitesKeepTheirFieldsAndNamesAreUniqueByteForByte) {
  const std::string awkward[] = {
      "O'Brien \"Склад\"; DROP TABLE sites; --",
      "Объект №5, ул. Ленина",
      std::string(1000, 'x'),
      "Склад",
      "склад",  // another name: case matters
  };
  // Quotes, semicolons, a line break and a 1000-character name go through as plain values; a back
  // end that pasted them into its SQL text would break on them or alter them.
  for (const std::string& name : awkward) {
    book().AddSite({.name = name, .address = name + " a", .contact = "c;'\"", .note = "n\nn",
                    .port = "com 3", .speed = 4800});
  }
  const std::vector<Site> sites = book().Sites();
  ASSERT_EQ(sites.size(), std::size(awkward));
  for (const std::string& name : awkward) {
    const std::optional<Site> site = book().FindSite(name);
    ASSERT_TRUE(site) << name;
    EXPECT_EQ(site->fields.name, name);
    EXPECT_EQ(site->fields.address, name + " a");
    EXPECT_EQ(site->fields.contact, "c;'\"");
    EXPECT_EQ(site->fields.note, "n\nn");
    EXPECT_EQ(site->fields.port, "com 3");
    EXPECT_EQ(site->fields.speed, 4800);
    // The creation time is checked only for its length, since its value depends on the clock: 19
    // characters, as in "2027-01-03 10:00:00".
    EXPECT_EQ(site->created.size(), 19u);
  }
  // A lookup is an exact match: a trailing space makes another name, although some databases
  // ignore it in comparisons, and "%" is not a wildcard.
  EXPECT_FALSE(book().FindSite("Склад "));
  EXPECT_FALSE(book().FindSite("%"));
  // Listed by name.
  for (std::size_t i = 1; i < sites.size(); ++i)
    EXPECT_LT(sites[i - 1].fields.name, sites[i].fields.name);

  EXPECT_THROW(book().AddSite(test::Named("Склад")), ErrorReport);
  EXPECT_THROW(book().AddSite(test::Named("")), ErrorReport);
  // The two refused adds, a taken name and an empty one, must leave no half-made site behind.
  EXPECT_EQ(book().Sites().size(), std::size(awkward));
}

TEST_P(BookContract, RenameKeepsEverythingAndRefusesATakenName) {
  const SiteId a = book().AddSite(test::Named("A"));
  book().AddSite(test::Named("B"));
  Set(a, HistoryChange::kAll, 0, {"x"});
  // The refusal must come before anything is changed: the site is still found as "A" right after
  // it.
  EXPECT_THROW(book().RenameSite(a, "B"), ErrorReport);
  EXPECT_EQ(book().FindSite("A")->id, a);
  book().RenameSite(a, "Новое имя");
  EXPECT_FALSE(book().FindSite("A"));
  EXPECT_EQ(book().FindSite("Новое имя")->id, a);
  EXPECT_EQ(History(a), std::vector<std::string>{"x"});
}

TEST_P(BookContract, ChangeSiteSetsEveryFieldAndRefusesATakenName) {
  const SiteId a = book().AddSite(test::Named("A"));
  book().AddSite(test::Named("B"));
  Set(a, HistoryChange::kAll, 0, {"x"});
  SiteFields changed{.name = "Склад; 'ночной'", .address = "ул. Мира, 1", .contact = "Иванов",
                     .note = "ключ у охраны", .port = "com 3", .speed = 4800};
  // The name changes together with the other fields, so the site is looked up by its new name; the
  // same id and the kept history show that it was altered in place, not made anew.
  book().ChangeSite(a, changed);
  const std::optional<Site> site = book().FindSite(changed.name);
  ASSERT_TRUE(site);
  EXPECT_EQ(site->id, a);
  EXPECT_EQ(site->fields.address, changed.address);
  EXPECT_EQ(site->fields.contact, changed.contact);
  EXPECT_EQ(site->fields.note, changed.note);
  EXPECT_EQ(site->fields.port, changed.port);
  EXPECT_EQ(site->fields.speed, 4800);
  EXPECT_EQ(History(a), std::vector<std::string>{"x"});
  changed.name = "B";
  EXPECT_THROW(book().ChangeSite(a, changed), ErrorReport);
  changed.name = "";
  EXPECT_THROW(book().ChangeSite(a, changed), ErrorReport);
  // Both refused changes leave the site under the name it had before them.
  EXPECT_EQ(book().FindSite("Склад; 'ночной'")->fields.address, "ул. Мира, 1");
}

TEST_P(BookContract, SummaryNamesTheNewestRead) {
  const SiteId site = book().AddSite(test::Named("S"));
  // A site without reads gives an empty string here, not an error.
  EXPECT_EQ(book().Summary(site).last_read, "");
  for (const char* at : {"2027-01-03 10:00:00", "2027-01-04 09:30:00"}) {
    NewRead read;
    read.read_at = at;
    read.source = "panel";
    // With nullopt for the change only the read is stored. The revision passed must still match.
    ASSERT_TRUE(book().Store(site, Revision(site), &read, std::nullopt));
  }
  const SiteSummary summary = book().Summary(site);
  EXPECT_EQ(summary.reads, 2);
  EXPECT_EQ(summary.last_read, "2027-01-04 09:30:00");
}

TEST_P(BookContract, ReadsAreKeptExactlyAndInOrder) {
  const SiteId site = book().AddSite(test::Named("S"));
  // Bytes that are not valid UTF-8, zero bytes and unpaired line ends must come back unchanged, so
  // a back end has to keep a journal as raw bytes and not as text.
  std::string bytes = "2\r\nline\xC0\xFF\x98R\r\n";
  // The length is given because the literal starts with a zero byte; without it the string would
  // end there and add nothing.
  bytes += std::string("\0\r\n\n\r", 5);
  NewRead first;
  first.journal = bytes;
  first.read_at = "2027-01-03 10:00:00";
  first.user = "техник";
  first.machine = "ноутбук";
  first.source = "journal 1.mes";
  first.events = 2;
  first.outcome = ReadOutcome::kRefused;
  first.sync_case = 13;
  first.message = Ru("Архивный файл не обновлен");
  ASSERT_TRUE(book().Store(site, Revision(site), &first, std::nullopt));
  NewRead second = first;
  // An empty journal is still a read of its own and must come back as an empty string beside its
  // outcome.
  second.journal = "";
  second.outcome = ReadOutcome::kDeclined;
  ASSERT_TRUE(book().Store(site, Revision(site), &second, std::nullopt));

  const std::vector<StoredRead> reads = book().Reads(site);
  ASSERT_EQ(reads.size(), 2u);
  // Reads come back in the order they were stored, with rising ids. Both have the same read_at, so
  // the time alone could not order them.
  EXPECT_LT(reads[0].id, reads[1].id);
  EXPECT_EQ(reads[0].journal, bytes);
  EXPECT_EQ(reads[0].site, site);
  EXPECT_EQ(reads[0].read_at, first.read_at);
  EXPECT_EQ(reads[0].user, first.user);
  EXPECT_EQ(reads[0].machine, first.machine);
  EXPECT_EQ(reads[0].source, first.source);
  EXPECT_EQ(reads[0].events, 2);
  EXPECT_EQ(reads[0].outcome, ReadOutcome::kRefused);
  EXPECT_EQ(reads[0].sync_case, 13);
  EXPECT_EQ(reads[0].message, first.message);
  EXPECT_EQ(reads[1].journal, "");
  EXPECT_EQ(reads[1].outcome, ReadOutcome::kDeclined);
  // A read alone does not change the history's revision.
  EXPECT_EQ(Revision(site), 0);
  EXPECT_EQ(book().Summary(site).reads, 2);
}

TEST_P(BookContract, EitherEndOfTheHistoryChangesWithoutRenumberingTheRest) {
  const SiteId site = book().AddSite(test::Named("S"));
  EXPECT_TRUE(book().Span(site).Empty());
  Set(site, HistoryChange::kAll, 0, {"a", "b", "c"});
  EXPECT_EQ(book().Span(site).first, 0);
  // The tail from position 2: "c" goes, two lines come.
  Set(site, HistoryChange::kTail, 2, {"d", "e"});
  EXPECT_EQ(History(site), (std::vector<std::string>{"a", "b", "d", "e"}));
  // Appending: the tail from one past the last.
  Set(site, HistoryChange::kTail, 4, {"f"});
  // The head up to position 1 (kept from there): "a" goes, three come,
  // the positions go below zero.
  Set(site, HistoryChange::kHead, 1, {"x", "y", "z"});
  EXPECT_EQ(History(site), (std::vector<std::string>{"x", "y", "z", "b", "d", "e", "f"}));
  // The new head ends just below the kept position 1: z takes 0, y takes -1 and x takes -2, while
  // b stays at 1. Existing lines are not renumbered, whatever the length of the new head.
  EXPECT_EQ(book().Span(site).first, -2);
  EXPECT_EQ(book().Span(site).Last(), 4);
  // Prepending before the first.
  Set(site, HistoryChange::kHead, -2, {"w"});
  EXPECT_EQ(book().Span(site).first, -3);

  // Both ends of the range are included: -1 to 1 gives y, z and b.
  const std::vector<HistoryLine> range = book().Lines(site, -1, 1);
  ASSERT_EQ(range.size(), 3u);
  EXPECT_EQ(range[0].position, -1);
  EXPECT_EQ(range[0].line, "y");
  EXPECT_EQ(range[2].line, "b");

  const SiteSummary summary = book().Summary(site);
  // Positions -3 to 4, zero included, make eight lines.
  EXPECT_EQ(summary.history.count, 8);
  EXPECT_EQ(summary.first_line, "w");
  EXPECT_EQ(summary.last_line, "f");

  Set(site, HistoryChange::kAll, 0, {"only"});
  EXPECT_EQ(History(site), std::vector<std::string>{"only"});
  // One step for each of the six Set calls above, whatever their kind or number of lines.
  EXPECT_EQ(Revision(site), 6);
}

TEST_P(BookContract, LongChangesKeepTheLinesATailRepeatsAndWriteTheRestInPlace) {
  // Long enough that a back end writing many lines its own way (a server's
  // bulk copy) takes that way too.
  const SiteId site = book().AddSite(test::Named("S"));
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i)
    lines.push_back("line " + std::to_string(i));
  Set(site, HistoryChange::kAll, 0, lines);
  // A new tail from 25 000 that repeats its first 5 000 lines and changes
  // everything after them.
  std::vector<std::string> tail(lines.begin() + 25000, lines.end());
  for (int i = 0; i < 20000; ++i)
    tail.push_back("new " + std::to_string(i));
  // Index 5000 is the first line after the repeated part, so the new tail differs from the old
  // history exactly from position 30000 on.
  tail[5000] = "changed";
  Set(site, HistoryChange::kTail, 25000, tail);
  std::vector<std::string> expected(lines.begin(), lines.begin() + 25000);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(History(site), expected);
  // 25000 lines kept before the tail and 25000 in it, of which 5000 are repeats and 20000 are new.
  EXPECT_EQ(book().Span(site).count, 50000);
  // And a long head before it.
  std::vector<std::string> head;
  for (int i = 0; i < 12000; ++i)
    head.push_back("old " + std::to_string(i));
  Set(site, HistoryChange::kHead, 0, head);
  EXPECT_EQ(book().Span(site).first, -12000);
  // Looks across the seam: the head's last line must land on -1, directly before the untouched
  // line at 0.
  const std::vector<HistoryLine> joint = book().Lines(site, -1, 0);
  ASSERT_EQ(joint.size(), 2u);
  EXPECT_EQ(joint[0].line, "old 11999");
  EXPECT_EQ(joint[1].line, "line 0");
  EXPECT_EQ(History(site).size(), 62000u);
}

TEST_P(BookContract, AReaderSeesOneStateAndFindsTheFirstEqualLine) {
  const SiteId site = book().AddSite(test::Named("S"));
  const SiteId other = book().AddSite(test::Named("T"));
  // A zero byte, the cell separator R and a byte that is not UTF-8, with the length given so that
  // the zero does not cut the string to "a".
  const std::string bytes("a\0R\xFF", 4);
  Set(site, HistoryChange::kAll, 0, {"p", bytes, "q", bytes});
  Set(other, HistoryChange::kAll, 0, {"zz"});
  const std::unique_ptr<HistoryReader> reader = book().ReadHistory(site);
  EXPECT_EQ(reader->Span().count, 4);
  // The same bytes stand at positions 1 and 3; the lowest position is the answer.
  EXPECT_EQ(reader->FirstPositionOf(bytes), 1);
  EXPECT_EQ(reader->FirstPositionOf("q"), 2);
  EXPECT_FALSE(reader->FirstPositionOf("zz"));  // another site's line
  EXPECT_FALSE(reader->FirstPositionOf("a"));   // no partial match
  EXPECT_EQ(reader->LineAt(1), bytes);

  // Another program changes the history meanwhile: this view stays as it was.
  const std::unique_ptr<SiteBook> second = place().Open();
  std::vector<std::string> lines{"new"};
  // The write goes through a connection of its own while the reader is still open, and it must
  // succeed: a reader may not block or refuse a writer.
  ASSERT_TRUE(second->Store(site, reader->Revision(), nullptr,
                            test::LinesChange(lines, HistoryChange::kTail, 4)));
  EXPECT_EQ(reader->Span().count, 4);
  // Position 4 now exists in the book but not in this view, which answers with an empty line for
  // it.
  EXPECT_EQ(reader->LineAt(4), "");
}

TEST_P(BookContract, AStaleRevisionStoresNothing) {
  const SiteId site = book().AddSite(test::Named("S"));
  Set(site, HistoryChange::kAll, 0, {"a"});
  const std::int64_t seen = Revision(site);
  Set(site, HistoryChange::kTail, 1, {"b"});
  NewRead read;
  read.journal = "1\r\nc\r\n";
  std::vector<std::string> lines{"c"};
  // The tail from 2 would fit the present history, which ends at 1. Only the outdated revision, 1
  // where the book is at 2, makes Store return false, and the read must be dropped along with the
  // lines.
  EXPECT_FALSE(book().Store(site, seen, &read, test::LinesChange(lines, HistoryChange::kTail, 2)));
  EXPECT_TRUE(book().Reads(site).empty());
  EXPECT_EQ(History(site), (std::vector<std::string>{"a", "b"}));
}

TEST_P(BookContract, AFailureWhileStoringLeavesReadAndHistoryAsBefore) {
  const SiteId site = book().AddSite(test::Named("S"));
  Set(site, HistoryChange::kAll, 0, {"a", "b"});
  NewRead read;
  read.journal = "x";
  HistoryChange change;
  change.kind = HistoryChange::kTail;
  change.from = 1;
  change.count = 3;
  // The callback fails on the last of three lines, when the read and the earlier lines may already
  // be written, so the store has to undo all of it as one transaction. The exception must reach
  // the caller.
  change.line_at = [](std::size_t i) -> std::string_view {
    if (i == 2)
      throw ErrorReport("broken");
    return "n";
  };
  EXPECT_THROW(book().Store(site, Revision(site), &read, change), ErrorReport);
  EXPECT_TRUE(book().Reads(site).empty());
  EXPECT_EQ(History(site), (std::vector<std::string>{"a", "b"}));
  // The book goes on.
  Set(site, HistoryChange::kTail, 2, {"c"});
  EXPECT_EQ(History(site).size(), 3u);
}

TEST_P(BookContract, RemovingASiteTakesItsReadsAndHistoryOnly) {
  const SiteId gone = book().AddSite(test::Named("gone"));
  const SiteId kept = book().AddSite(test::Named("kept"));
  NewRead read;
  read.journal = "j";
  // Both sites get the same read and the same lines, so a removal that matched by content instead
  // of by site would show in the second one.
  for (const SiteId site : {gone, kept}) {
    ASSERT_TRUE(book().Store(site, Revision(site), &read, std::nullopt));
    Set(site, HistoryChange::kAll, 0, {"a", "b"});
  }
  book().RemoveSite(gone);
  EXPECT_FALSE(book().FindSite("gone"));
  EXPECT_TRUE(book().Reads(gone).empty());
  EXPECT_TRUE(book().Span(gone).Empty());
  EXPECT_EQ(book().Reads(kept).size(), 1u);
  EXPECT_EQ(History(kept).size(), 2u);
  // The name can be used again, for a new site with nothing of the old.
  const SiteId again = book().AddSite(test::Named("gone"));
  EXPECT_TRUE(book().Span(again).Empty());
  EXPECT_TRUE(book().Reads(again).empty());
}

TEST_P(BookContract, CandidatesOfASearchComeBySiteThenPositionByTypeAndDay) {
  const SiteId a = book().AddSite(test::Named("a"));
  const SiteId b = book().AddSite(test::Named("b"));
  const std::string alarm = "01.03.07R10:00:00R" + Ru("СобытиеRразделR") + Ru("Тревога:") + "RR";
  const std::string armed = "05.04.07R10:00:00R" + Ru("Взят") + "RRRR";
  const std::string odd = "05.05.07R10:00:00RxR";  // not six cells: always a candidate
  Set(a, HistoryChange::kAll, 0,
      {alarm, " R!!!RRRRR", armed, odd, "06.06.07R10:00:00RyRRRR"});
  Set(b, HistoryChange::kAll, 0, {"02.03.07R10:00:00RzRRRR", armed});
  // Writes each candidate as site and position, "a3" for instance, so one comparison checks both
  // the choice and the order. An empty list of sites means all of them.
  const auto candidates = [&](const std::vector<SiteId>& sites, const SearchCandidates& which) {
    std::vector<std::string> seen;
    book().StreamCandidates(sites, which, [&](SiteId site, const HistoryLine& line) {
      seen.push_back((site == a ? "a" : "b") + std::to_string(line.position));
    });
    return seen;
  };
  SearchCandidates days;
  days.every_line = false;
  days.by_day = true;
  days.from_day = 20070301;
  days.to_day = 20070331;
  // Lines of March, and those without a day (the marker, the odd line's
  // date is readable: not it).
  EXPECT_EQ(candidates({}, days), (std::vector<std::string>{"a0", "a1", "b0"}));
  SearchCandidates types;
  types.every_line = false;
  types.event_types = {kOnLine};
  // The odd line a3 comes along because its type cannot be told; the caller has to look at it more
  // closely.
  EXPECT_EQ(candidates({}, types), (std::vector<std::string>{"a2", "a3", "b1"}));
  types.event_types = {kAlarm};
  days.from_day = days.to_day = 20070606;
  // Types and days are alternatives, not joint conditions: a0 comes for its type, a4 for its day,
  // a1 because it has no day and a3 because its type is open.
  SearchCandidates both = types;
  both.by_day = true;
  both.from_day = both.to_day = 20070606;
  EXPECT_EQ(candidates({a}, both), (std::vector<std::string>{"a0", "a1", "a3", "a4"}));
  EXPECT_EQ(candidates({b}, SearchCandidates{}), (std::vector<std::string>{"b0", "b1"}));
  // Within a period as well: of those, only the lines of its days (a line
  // without a day is never among them), in the order the sites are given.
  SearchCandidates within = types;
  within.event_types = {kOnLine};
  // Unlike by_day, this period narrows whatever the other conditions chose.
  within.within = true;
  within.within_from = 20070401;
  within.within_to = 20070531;
  EXPECT_EQ(candidates({}, within), (std::vector<std::string>{"a2", "a3", "b1"}));
  EXPECT_EQ(candidates({b, a}, within), (std::vector<std::string>{"b1", "a2", "a3"}));
  EXPECT_EQ(candidates({a}, within), (std::vector<std::string>{"a2", "a3"}));
  // Ending the period in April drops a3, whose date is 5 May: an open type does not excuse a line
  // from the period.
  within.within_to = 20070430;
  EXPECT_EQ(candidates({}, within), (std::vector<std::string>{"a2", "b1"}));
  SearchCandidates every_line_within;
  every_line_within.within = true;
  every_line_within.within_from = 20070301;
  every_line_within.within_to = 20070331;
  // The marker a1 is missing although no type is asked for, since a line without a day lies in no
  // period.
  EXPECT_EQ(candidates({}, every_line_within), (std::vector<std::string>{"a0", "b0"}));
  both.within = true;
  both.within_from = 20070501;
  both.within_to = 20070606;
  // Of the four lines found without the period, a0 is from March and a1 has no day, so a3 and a4
  // remain.
  EXPECT_EQ(candidates({a}, both), (std::vector<std::string>{"a3", "a4"}));
  // Types over most of the sites: the same lines in the same order.
  types.event_types = {kOnLine};
  EXPECT_EQ(candidates({b, a}, types), (std::vector<std::string>{"b1", "a2", "a3"}));
  EXPECT_EQ(EventTypeOfLine(alarm), kAlarm);
  EXPECT_EQ(EventTypeOfLine(armed), kOnLine);
  EXPECT_EQ(EventTypeOfLine(odd), kSeveralEventTypes);
  EXPECT_EQ(EventTypeOfLine("05.04.07R10:00:00R" + Ru("Взят") + "RR" + Ru("Пожар:") + "RR"),
            kSeveralEventTypes);
  // A well-formed line that matches no known type gives -1, which is distinct from the value for
  // several types.
  EXPECT_EQ(EventTypeOfLine("05.04.07R10:00:00RxRRRR"), -1);
}

TEST_P(BookContract, WritersOnOneBookWaitForEachOtherAndLoseNothing) {
  const SiteId site = book().AddSite(test::Named("S"));
  Set(site, HistoryChange::kAll, 0, {"start"});
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::atomic<int> conflicts{0};
  std::vector<std::thread> writers;
  // One slot for each thread, sized before the threads start, so they can write their errors
  // without a lock.
  std::vector<std::string> failures(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      try {
        // Each writer has a connection of its own, so the writers meet in the store itself and not
        // in one shared object.
        const std::unique_ptr<SiteBook> own = place().Open();
        for (int i = 0; i < kEach; ++i) {
          const std::string line = std::to_string(w) + ":" + std::to_string(i);
          NewRead read;
          read.journal = line;
          // Repeats until this line is in. A false from Store means another writer came first, so
          // revision and span are read afresh; keeping the old position would aim the tail at a
          // line already taken.
          for (;;) {
            std::int64_t revision = 0;
            HistorySpan span;
            {
              // Revision and span must come from one reader so that they describe the same state.
              // The inner block releases it before Store is called.
              const std::unique_ptr<HistoryReader> reader = own->ReadHistory(site);
              revision = reader->Revision();
              span = reader->Span();
            }
            HistoryChange change;
            change.kind = HistoryChange::kTail;
            change.from = span.first + span.count;
            change.count = 1;
            change.line_at = [&line](std::size_t) { return std::string_view(line); };
            if (own->Store(site, revision, &read, change))
              break;
            ++conflicts;
          }
        }
      } catch (const std::exception& e) {
        // An exception that left the thread function would end the whole test program, so its text
        // is kept and checked after the join.
        failures[static_cast<std::size_t>(w)] = e.what();
      }
    });
  }
  for (std::thread& t : writers)
    t.join();
  for (const std::string& failure : failures)
    EXPECT_EQ(failure, "");
  const std::vector<std::string> lines = History(site);
  // The starting line and 4 times 25 added ones make 101; fewer would mean a lost write, more a
  // line stored twice by a retry.
  ASSERT_EQ(lines.size(), 1u + kWriters * kEach);
  EXPECT_EQ(book().Reads(site).size(), static_cast<std::size_t>(kWriters * kEach));
  // Each writer's lines in its own order.
  for (int w = 0; w < kWriters; ++w) {
    int next = 0;
    for (const std::string& line : lines) {
      // Compares only the start of the line, so "start" belongs to no writer. Lines of different
      // writers may interleave, but each writer's own numbers must rise from 0 without a gap.
      if (line.rfind(std::to_string(w) + ":", 0) == 0) {
        EXPECT_EQ(line, std::to_string(w) + ":" + std::to_string(next++));
      }
    }
    EXPECT_EQ(next, kEach);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, BookContract, ::testing::ValuesIn(test::BookBackends()),
                         test::BackendName);

}  // namespace
}  // namespace journex
