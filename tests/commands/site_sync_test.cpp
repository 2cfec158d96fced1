// Synchronising into a site: the same decision, messages and questions as
// the synchronisation with a chosen file, and, exported, the same archive
// file and report byte for byte; every journal kept as a read whatever
// became of it; the history rebuilt from its reads; import, search and
// counts across sites. Over every back end of the site book.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/sync_texts.hpp"
#include "base/text.hpp"
#include "commands/site_commands.hpp"
#include "files/journal_file.hpp"
#include "files/save_open.hpp"
#include "filter/filter_engine.hpp"
#include "store/book_backends.hpp"
#include "support/test_support.hpp"
#include "sync_run.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::Ev;
using test::FileLines;
using test::JournalOf;
using test::OnDay;

// An event on the n-th day of a calendar of 28-day months from 01.01.07
// (n from 0), so that a chain can span more than a year of dates.
std::string OnDate(int n, int hour, const std::string& tag = "") {
  // Months have 28 days so that each n gives a valid date: n = 27 is 28.01.07, n = 28 is 01.02.07
  // and n = 336 is 01.01.08. Consecutive n across a month's end are therefore more than one real
  // day apart.
  const int day = n % 28 + 1, month = n / 28 % 12 + 1, year = 7 + n / (28 * 12);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%02dR%02d:00:00R", day, month, year, hour);
  return std::string(text) + Ru("Взят") + tag + "RRR" + Ru("пульт") + "R";
}

// Builds the line that stands in a history where events may be missing. It has six cells like an
// event, each closed by "R", but a blank in place of the date. The period is compared byte for
// byte, so the run of spaces inside it matters.
std::string Marker(const char* period_utf8) {
  return Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR") + Ru(period_utf8) + "R";
}

// Both ends are included: Range(0, 3) gives four events, one a day at the given hour. Two ranges
// share an event only if the day and the hour are both the same, which is what makes a journal
// overlap a history.
std::vector<std::string> Range(int first_day, int last_day, int hour = 8) {
  std::vector<std::string> events;
  for (int d = first_day; d <= last_day; ++d)
    events.push_back(OnDate(d, hour));
  return events;
}

// Two events a day, at 8 and at 9.
std::vector<std::string> TwoADay(int first_day, int last_day) {
  // The 8 o'clock event goes in before the 9 o'clock one, so the list is in time order and
  // {OnDate(3, 9)} can stand for a journal that begins in the middle of day 3.
  std::vector<std::string> events;
  for (int d = first_day; d <= last_day; ++d) {
    events.push_back(OnDate(d, 8));
    events.push_back(OnDate(d, 9));
  }
  return events;
}

// The parts are joined as given, without sorting or removing duplicates, so the caller must pass
// them in the order of time wanted in the journal.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One site in a fresh book, and a user who answers from a script.
class SiteRun {
 public:
  // The site is added empty, so the first Sync that is accepted becomes its first history and asks
  // no question.
  explicit SiteRun(const test::BookBackend& backend)
      : place_(backend.make()), book_(place_->Open()) {
    book_->AddSite(test::Named(kSite));
  }
  // The quotes and the semicolon are deliberate: they are the characters that a CSV cell has to
  // quote, and the search test checks how this name is written there.
  static constexpr const char* kSite = "Объект \"Север\"; №1";

  // The journal table synchronised into the site, answered by `answers`.
  Outcome Sync(const std::vector<std::string>& journal, std::deque<bool> answers,
               test::ScriptedDialogs* user = nullptr) {
    // A test that needs its own behaviour at a question passes a `user`; otherwise a local one
    // serves for this call. Either way its answers are replaced by `answers`.
    test::ScriptedDialogs own;
    test::ScriptedDialogs& u = user ? *user : own;
    u.answers = std::move(answers);
    Session session{CalendarDate{2026, 12, 17}};
    session.journal = JournalOf(journal);
    SiteCommands commands(session, u, *book_);
    // The stored bytes and the session's table are made from the same lines, so a test can compare
    // the text of a read with the journal it passed in.
    const std::string bytes = test::TextOfLines(FileLines(journal));
    const Outcome outcome = commands.SynchroniseJournal(kSite, bytes, "test");
    // An answer left over means that fewer questions were asked than the test expects. This is how
    // the length of `answers` also checks the number of questions.
    EXPECT_TRUE(u.answers.empty()) << "questions left unasked";
    last_log_ = u.Log();
    return outcome;
  }
  // The archive file and its report as exported with `days`.
  std::pair<std::string, std::string> Exported(int days, bool doc = true) {
    // The folder lives only for this call, so the texts are read into the returned pair before it
    // is removed. The pair has the order of FileChain::Files(), archive first and report second,
    // so that the two can be compared directly.
    test::TempDir dir;
    test::ScriptedDialogs user;
    Session session{CalendarDate{2026, 12, 17}};
    SiteCommands commands(session, user, *book_);
    EXPECT_EQ(commands.Export(kSite, dir.path(), days, doc), Outcome::kDone) << Join(user.Log());
    return {test::FileText(dir / "Archive_Journex-KUZ.mes"),
            test::FileText(dir / (doc ? "Archive_Journex-KUZ.doc" : "Archive_Journex-KUZ.txt"))};
  }
  // Reads the lines from the book at each call instead of keeping them, so it also shows what
  // another program has stored meanwhile.
  std::vector<std::string> History() {
    std::vector<std::string> lines;
    book_->StreamLines(Id(), [&](const HistoryLine& l) { lines.push_back(l.line); });
    return lines;
  }
  std::vector<StoredRead> Reads() { return book_->Reads(Id()); }
  // Requires that the site exists, since the result of FindSite is used unchecked. It must not be
  // called, directly or through History() and Reads(), after the site has been removed.
  SiteId Id() { return book_->FindSite(kSite)->id; }
  SiteBook& book() { return *book_; }
  test::BookPlace& place() { return *place_; }
  const std::vector<std::string>& LastLog() const { return last_log_; }
  static std::string Join(const std::vector<std::string>& log) {
    std::string text;
    for (const std::string& entry : log)
      text += entry + "\n";
    return text;
  }

 private:
  // The place is declared before the book because members are built in this order and destroyed in
  // reverse: the book is opened from the place and has to be closed before the place goes.
  std::unique_ptr<test::BookPlace> place_;
  std::unique_ptr<SiteBook> book_;
  std::vector<std::string> last_log_;
};

// The same journals through the synchronisation with the archive file,
// which each sync writes anew in its folder.
class FileChain {
 public:
  // The first journal is written as the archive itself, without a synchronisation, so nothing is
  // asked or trimmed yet. The matching step for a site is a first Sync with no answers.
  explicit FileChain(const std::vector<std::string>& first) {
    WriteLines(archive(), FileLines(first));
  }
  // The archive is both the file chosen and the file rewritten, so trimming to `days` accumulates
  // from one call to the next, while a site trims only what it exports.
  Outcome Sync(const std::vector<std::string>& journal, int days, std::deque<bool> answers) {
    test::SyncRun run(JournalOf(journal), days);
    run.user.answers = std::move(answers);
    run.user.file = archive();
    const Outcome outcome = run.Run();
    log_ = run.user.Log();
    return outcome;
  }
  fs::path archive() const { return dir_ / "Archive_Journex-KUZ.mes"; }
  std::pair<std::string, std::string> Files() const {
    return {test::FileText(archive()), test::FileText(dir_ / "Archive_Journex-KUZ.doc")};
  }
  const std::vector<std::string>& Log() const { return log_; }

 private:
  test::TempDir dir_;
  std::vector<std::string> log_;
};

// What the file-based command shows, less its first question and its file
// dialog (a sync into a site asks neither) and its completion status.
std::vector<std::string> WithoutFileSteps(std::vector<std::string> log) {
  std::vector<std::string> kept;
  for (const std::string& entry : log) {
    // rfind with position 0 tests for a prefix: it can match only at the start of the entry. Other
    // entries, such as the gap question or a refusal, stay in their order and must be equal in
    // both logs.
    if (entry == "ask: " + ToUtf8(ChooseFileQuestion()) || entry.rfind("file: ", 0) == 0 ||
        entry == "status: " + ToUtf8(SyncCompletedStatus()))
      continue;
    kept.push_back(entry);
  }
  return kept;
}
// Works on its own copy of the log, and drops only the completion status of the site kSite. Any
// other status stays and has to match the file-based log.
std::vector<std::string> WithoutSiteStatus(std::vector<std::string> log) {
  std::erase_if(log, [](const std::string& e) {
    return e == "status: " + ToUtf8(SiteSyncCompletedStatus(SiteRun::kSite));
  });
  return log;
}

class SiteSync : public ::testing::TestWithParam<test::BookBackend> {
 protected:
  // A skip in SetUp keeps the test's body from running, so without a test server the Postgres
  // instances are reported as skipped and the other back ends still run.
  void SetUp() override {
    if (GetParam().name == "Postgres" && test::TestServer().empty())
      GTEST_SKIP() << test::kNoTestServer;
  }
};

// `history` is synchronised first and `journal` second; `sync_case` is the number that the second
// read must then carry.
struct CaseSpec {
  int sync_case;
  std::vector<std::string> journal;
  std::vector<std::string> history;
};

// Every case of the case table, with the history in the chosen file's place.
std::vector<CaseSpec> Cases() {
  // Case 9 needs two events of the same hour that differ in their text: the journal holds both
  // Ev(1) and twin(1), the history begins with twin(1) alone.
  const auto twin = [](int h) { return Ev(h, 0, "#"); };
  return {
      {1, {Ev(1), Ev(2), Ev(3), Ev(4), Ev(5)}, {Ev(2), Ev(3), Ev(4)}},
      {2, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(1), Ev(2), Ev(3)}},
      {3, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(2), Ev(3)}},
      {4, {Ev(1), Ev(2), Ev(3)}, {Ev(1, 30), Ev(3)}},
      {5, {Ev(3), Ev(4), Ev(5), Ev(6)}, {Ev(1), Ev(2), Ev(3), Ev(4)}},
      {6, {Ev(1), Ev(2), Ev(3)}, {Ev(0), Ev(2)}},
      {7, {Ev(1), Ev(2), Ev(3)}, {Ev(1, 30), Ev(2)}},
      {8, {Ev(1), Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(3), Ev(4)}},
      {9, {Ev(1), twin(1), Ev(3)}, {twin(1), Ev(3), Ev(4)}},
      {10, {Ev(1), Ev(2), Ev(3), Ev(4)}, {Ev(3), Ev(4), Ev(5), Ev(6)}},
      {11, {Ev(1), Ev(2), Ev(3)}, {Ev(2), Ev(4)}},
      {12, {Ev(1), Ev(2), Ev(5)}, {Ev(2), Ev(3)}},
      {13, {Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(3), Ev(4)}},
      {14, {Ev(2), Ev(3)}, {Ev(1), Ev(3), Ev(4)}},
      {15, {Ev(2), Ev(3)}, {Ev(2, 30), Ev(3), Ev(4)}},
      {16, {Ev(2), Ev(3)}, {Ev(1), Ev(2), Ev(4)}},
      {17, {Ev(2), Ev(5)}, {Ev(1), Ev(2), Ev(3)}},
      {18, {Ev(5), Ev(6)}, {Ev(1), Ev(2)}},
      {19, {Ev(2), Ev(5)}, {Ev(1), Ev(3)}},
      {20, {Ev(2), Ev(3)}, {Ev(1), Ev(5)}},
      {21, {Ev(1), Ev(5)}, {Ev(2), Ev(3)}},
      {22, {Ev(1), Ev(3)}, {Ev(2), Ev(5)}},
      {23, {Ev(1), Ev(2)}, {Ev(4), Ev(5)}},
  };
}

// Runs each case twice, once against an archive file and once against a site whose first read is
// the same history, then compares outcome, dialogs and files. The file-based command serves as the
// reference, so few expected texts are spelled out here.
TEST_P(SiteSync, EveryCaseSaysAndAsksWhatTheFileBasedSyncDoesAndExportsTheSameFiles) {
  for (const CaseSpec& c : Cases()) {
    // In these two cases journal and history have no event in common and do not interleave: the
    // journal lies wholly after the history in 18 (5, 6 against 1, 2) and wholly before it in 23
    // (1, 2 against 4, 5).
    const bool gap = c.sync_case == 18 || c.sync_case == 23;
    // Cases 5 and 10 join by an overlap: in 5 the history 1 to 4 and the journal 3 to 6 share 3
    // and 4, and 10 is its mirror image. The other 19 cases are refused.
    const bool join = gap || c.sync_case == 5 || c.sync_case == 10;
    FileChain file(c.history);
    // The file-based command takes one more answer, for its first question. So case 18 needs three
    // answers for the file and two for the site, case 5 two and one, and a refused case one and
    // none.
    std::deque<bool> file_answers{true};
    std::deque<bool> site_answers;
    if (gap) {
      file_answers.push_back(true);
      site_answers.push_back(true);
    }
    if (join) {
      file_answers.push_back(true);
      site_answers.push_back(true);
    }
    const Outcome file_outcome = file.Sync(c.journal, 366, file_answers);

    SiteRun site(GetParam());
    ASSERT_EQ(site.Sync(c.history, {}), Outcome::kDone) << c.sync_case;
    const Outcome site_outcome = site.Sync(c.journal, site_answers);
    EXPECT_EQ(site_outcome, file_outcome) << c.sync_case;
    EXPECT_EQ(WithoutSiteStatus(site.LastLog()), WithoutFileSteps(file.Log())) << c.sync_case;
    // The reports are compared only where the journal was joined; after a refusal only the
    // archives are.
    if (join)
      EXPECT_EQ(site.Exported(366), file.Files()) << c.sync_case;
    else
      EXPECT_EQ(site.Exported(366).first, file.Files().first) << c.sync_case;

    // Two reads are expected even for a refused journal: the history put in first and then the
    // journal itself, with its bytes unchanged.
    const std::vector<StoredRead> reads = site.Reads();
    ASSERT_EQ(reads.size(), 2u) << c.sync_case;
    EXPECT_EQ(reads[0].outcome, ReadOutcome::kFirstHistory);
    EXPECT_EQ(reads[1].outcome, join ? ReadOutcome::kJoined : ReadOutcome::kRefused);
    EXPECT_EQ(reads[1].sync_case, c.sync_case);
    EXPECT_EQ(reads[1].journal, test::TextOfLines(FileLines(c.journal)));
    // A refusal must leave the history as it was, and the read keeps the message of its case so
    // that the reason can still be looked up.
    if (!join) {
      EXPECT_EQ(reads[1].message, MessageOfCase(c.sync_case)) << c.sync_case;
      EXPECT_EQ(site.History(), c.history) << c.sync_case;
    }
  }
}

// A chain of journals, each synchronised with the answers given, into the
// archive file and into a site, then exported with the same days.
struct Step {
  std::vector<std::string> journal;
  std::deque<bool> site_answers;  // the gap question (when asked), the archive question
};
// `first` starts both sides without a question. `days` is passed to every file-based sync, but to
// the site only once, in the export at the end.
struct Chain {
  const char* name;
  int days;
  std::vector<std::string> first;
  std::vector<Step> steps;
};

std::vector<Chain> Chains() {
  // The marker stands between days 6 and 8 of the journal itself, so it has to pass through the
  // join as a line of its own. Day 5 is the overlap with the history before it.
  const std::vector<std::string> with_marker =
      Concat({Range(5, 6), {Marker("6-7 дн.    !!!")}, Range(8, 9)});
  // The answers tell what each step should do: none for a refusal, one for an overlap, two for a
  // gap that is accepted. A single false declines the first question reached, which is the gap
  // question for Range(10, 12) after Range(0, 2), but the archive question for Range(1, 4).
  return {
      {"overlap, file first, growing",
       366,
       Range(0, 4),
       {{Range(3, 8), {true}}, {Range(7, 12), {true}}, {Range(12, 14), {true}}}},
      {"overlap, journal first", 366, Range(10, 14), {{Range(5, 11), {true}}}},
      {"gap with Yes, file first and journal first",
       366,
       Range(10, 12),
       {{Range(20, 22), {true, true}}, {Range(0, 3), {true, true}}}},
      {"gap with No, then the next journal joins",
       366,
       Range(0, 2),
       {{Range(10, 12), {false}}, {Range(2, 5), {true}}}},
      {"No at the archive question changes nothing",
       366,
       Range(0, 2),
       {{Range(1, 4), {false}}, {Range(1, 4), {true}}}},
      {"each kind of refusal between joins",
       366,
       Range(0, 9),
       {{Range(2, 5), {}},                 // all in the archive
        {Range(0, 12), {}},                // the archive all in the journal
        {Concat({{OnDate(3, 9)}, Range(4, 12)}), {}},  // a bound in the lost events
        {{OnDate(4, 9), OnDate(5, 9)}, {}},              // both bounds in them
        {Range(9, 11), {true}}}},
      {"markers inside: carried by a journal and made by a gap",
       366,
       Range(0, 5),
       {{with_marker, {true}}, {Range(12, 13), {true, true}}, {Range(13, 15), {true}}}},
      {"trimmed to 1 day",
       1,
       TwoADay(0, 3),
       {{Concat({{OnDate(3, 9)}, TwoADay(4, 5)}), {true}},
        {Concat({{OnDate(5, 9)}, TwoADay(6, 7)}), {true}}}},
      {"trimmed to 366 days", 366, Range(0, 380),
       {{Range(379, 390), {true}}, {Range(390, 400), {true}}}},
      {"not trimmed below 366 days with many events a day", 366,
       Concat({Range(0, 50, 1), Range(50, 60, 2)}), {{Range(60, 70, 2), {true}}}},
  };
}

// Plays each chain on both sides and compares outcome and dialogs after each step, so that a
// difference is found at the step that caused it and not only in the final files.
TEST_P(SiteSync, ChainsExportTheArchiveTheFileBasedChainWrites) {
  for (const Chain& chain : Chains()) {
    SCOPED_TRACE(chain.name);
    FileChain file(chain.first);
    SiteRun site(GetParam());
    ASSERT_EQ(site.Sync(chain.first, {}), Outcome::kDone);
    for (const Step& step : chain.steps) {
      // The step holds the site's answers; the file-based command needs the same ones with a Yes
      // in front for its first question.
      std::deque<bool> file_answers = step.site_answers;
      file_answers.push_front(true);
      const Outcome file_outcome = file.Sync(step.journal, chain.days, file_answers);
      EXPECT_EQ(site.Sync(step.journal, step.site_answers), file_outcome);
      EXPECT_EQ(WithoutSiteStatus(site.LastLog()), WithoutFileSteps(file.Log()));
    }
    // The file has been trimmed at each join, the site's whole history only now. For these chains
    // both ways must give the same archive and report.
    EXPECT_EQ(site.Exported(chain.days), file.Files());
    // Refused and declined steps count too: each journal leaves one read, and the chain's first
    // history adds the one more.
    EXPECT_EQ(site.Reads().size(), chain.steps.size() + 1);
  }
}

TEST_P(SiteSync, WhereTheFileChainHasTrimmedTheSiteStillKnowsTheOlderDays) {
  // Kept to 1 day, the archive file forgets day 0 to 2; the site does not:
  // a journal of those days is then a gap joined before the archive, but
  // all in the site's history.
  FileChain file(Range(0, 3));
  SiteRun site(GetParam());
  ASSERT_EQ(site.Sync(Range(0, 3), {}), Outcome::kDone);
  // Day 3 is in both, so this is an overlap: the file-based sync asks its first question and the
  // archive question, the site only the latter.
  ASSERT_EQ(file.Sync(Range(3, 5), 1, {true, true}), Outcome::kDone);
  ASSERT_EQ(site.Sync(Range(3, 5), {true}), Outcome::kDone);
  EXPECT_EQ(site.Exported(1), file.Files());

  // The file now sees a journal that lies before everything it holds, hence three answers: the
  // first question, the gap and the archive. The site still holds days 0 to 5, so days 1 and 2 are
  // nothing new and it asks nothing.
  EXPECT_EQ(file.Sync(Range(1, 2), 1, {true, true, true}), Outcome::kDone);  // case 23
  EXPECT_EQ(site.Sync(Range(1, 2), {}), Outcome::kRefused);                   // case 13
  EXPECT_EQ(site.Reads().back().sync_case, 13);
  EXPECT_NE(site.Exported(1), file.Files());
}

TEST_P(SiteSync, ATrimmedArchiveKeepsALeadingMarkerThatTheWholeHistoryTrimsAway) {
  // Kept to 2 days after a gap, the archive file begins with the gap's
  // marker; trimmed again after the next join, the walk passes over that
  // first line and keeps it. Trimming the site's whole history stops at
  // the older day below the marker instead, and the marker falls away
  // with it.
  const int days = 2;
  FileChain file(Range(0, 1));
  SiteRun site(GetParam());
  ASSERT_EQ(site.Sync(Range(0, 1), {}), Outcome::kDone);
  // Days 2 and 3 are missing after Range(0, 1), so this step asks the gap question as well. The
  // next journal, Range(5, 6), shares day 5 and needs one answer fewer on each side.
  ASSERT_EQ(file.Sync(Range(4, 5), days, {true, true, true}), Outcome::kDone);
  ASSERT_EQ(site.Sync(Range(4, 5), {true, true}), Outcome::kDone);
  EXPECT_EQ(site.Exported(days), file.Files());  // the marker leads both
  ASSERT_EQ(file.Sync(Range(5, 6), days, {true, true}), Outcome::kDone);
  ASSERT_EQ(site.Sync(Range(5, 6), {true}), Outcome::kDone);
  const std::string marker = Marker("2-5 дн.    !!!");
  EXPECT_EQ(test::FileText(file.archive()),
            test::TextOfLines(FileLines({marker, OnDate(4, 8), OnDate(5, 8), OnDate(6, 8)})));
  // The same three events as in the file, but without the marker in front, so the count in the
  // first line differs as well, 3 against 4.
  EXPECT_EQ(site.Exported(days).first,
            test::TextOfLines(FileLines({OnDate(4, 8), OnDate(5, 8), OnDate(6, 8)})));
}

TEST_P(SiteSync, EveryJournalIsKeptAsAReadWhateverBecomesOfIt) {
  SiteRun site(GetParam());
  // The journal's own refusals, a marker-only journal's error report, a
  // first history, No at each question, a refusal of the case table.
  JournalTable unordered = JournalOf({Ev(3), Ev(2)});
  struct Case {
    const char* name;
    std::vector<std::string> journal;
    std::deque<bool> answers;
    Outcome outcome;
    ReadOutcome stored;
  };
  // The cases run in this order on one site and depend on it. The first two are refused and leave
  // the history empty, so the third is still the first history. The last three are judged against
  // its Ev(1) and Ev(2): Ev(5) leaves a gap, Ev(2) with Ev(3) overlaps, and Ev(1) alone is already
  // there.
  const Case cases[] = {
      {"out of order", {Ev(3), Ev(2)}, {}, Outcome::kRefused, ReadOutcome::kRefused},
      {"markers only", {Marker("1-2 час.    !!!")}, {}, Outcome::kFailed, ReadOutcome::kRefused},
      {"first history", {Ev(1), Ev(2)}, {}, Outcome::kDone, ReadOutcome::kFirstHistory},
      {"No at the gap question", {Ev(5)}, {false}, Outcome::kCancelled, ReadOutcome::kDeclined},
      {"No at the archive question", {Ev(2), Ev(3)}, {false}, Outcome::kCancelled,
       ReadOutcome::kDeclined},
      {"all in the history", {Ev(1)}, {}, Outcome::kRefused, ReadOutcome::kRefused},
  };
  std::size_t stored = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(site.Sync(c.journal, c.answers), c.outcome) << c.name;
    const std::vector<StoredRead> reads = site.Reads();
    // The counter goes up once for each case, so a journal stored twice fails here just as one
    // that was not stored at all.
    ASSERT_EQ(reads.size(), ++stored) << c.name;
    EXPECT_EQ(reads.back().outcome, c.stored) << c.name;
    EXPECT_EQ(reads.back().journal, test::TextOfLines(FileLines(c.journal))) << c.name;
    EXPECT_EQ(reads.back().source, "test");
    // The count covers every line after the first of the file, markers included: the journal with
    // only a marker counts as 1.
    EXPECT_EQ(reads.back().events, static_cast<std::int64_t>(c.journal.size())) << c.name;
    // Either of the two may be empty, but not both, so a read can be traced to at least a user or
    // a machine.
    EXPECT_FALSE(reads.back().user.empty() && reads.back().machine.empty()) << c.name;
  }
  EXPECT_EQ(site.Reads()[0].message, JournalNotChronologicalMessage());
  EXPECT_NE(site.Reads()[1].message.find(Ru("только строки")), std::string::npos);
  // Only the third case changed the history; the declined and refused journals after it left it
  // alone.
  EXPECT_EQ(site.History(), (std::vector<std::string>{Ev(1), Ev(2)}));
}

TEST_P(SiteSync, AJournalFileIsCheckedAsOpenChecksItBeforeAnythingIsStored) {
  SiteRun site(GetParam());
  test::TempDir dir;
  // The three files fail in different ways: a line that is not an event, a count of 1 with no line
  // after it, and a first line that is not a number. The first is a refusal with a message, the
  // other two are errors.
  test::WriteFileText(dir / "foreign.mes", "1\r\nhello world\r\n");
  test::WriteFileText(dir / "short.mes", "1\r\n");
  test::WriteFileText(dir / "count.mes", "x\r\n" + Ev(1) + "\r\n");
  // Exact bytes, with lone LF ends and a line after the counted ones.
  const std::string odd = "2\n" + Ev(1) + "\n" + Ev(2) + "\nextra\n";
  test::WriteFileText(dir / "odd.mes", odd);
  struct Case {
    const char* file;
    const char* site;
    Outcome outcome;
    const char* shown;  // the kind of what is shown
  };
  // "none.mes" is never written, so it stands for a missing file. "odd.mes" is a good file, as the
  // sync after the loop shows, so its error here comes from the unknown site alone.
  const Case cases[] = {
      {"none.mes", SiteRun::kSite, Outcome::kRefused, "status"},
      {"foreign.mes", SiteRun::kSite, Outcome::kRefused, "message"},
      {"short.mes", SiteRun::kSite, Outcome::kFailed, "error"},
      {"count.mes", SiteRun::kSite, Outcome::kFailed, "error"},
      {"odd.mes", "нет такого", Outcome::kFailed, "error"},
  };
  for (const Case& c : cases) {
    test::ScriptedDialogs user;
    Session session{CalendarDate{2026, 12, 17}};
    SiteCommands commands(session, user, site.book());
    EXPECT_EQ(commands.SynchroniseFile(c.site, dir / c.file), c.outcome) << c.file;
    EXPECT_FALSE(user.Logged(c.shown).empty()) << c.file;
    // Checked after each case: a file that does not pass leaves no read behind, unlike a journal
    // that was opened and then refused by the synchronisation.
    EXPECT_TRUE(site.Reads().empty()) << c.file;
  }
  EXPECT_EQ(ToUtf8(UnknownSiteMessage("нет такого")),
            "Объект 'нет такого' не найден в базе объектов.");

  test::ScriptedDialogs user;
  Session session{CalendarDate{2026, 12, 17}};
  SiteCommands commands(session, user, site.book());
  EXPECT_EQ(commands.SynchroniseFile(SiteRun::kSite, dir / "odd.mes"), Outcome::kDone);
  ASSERT_EQ(site.Reads().size(), 1u);
  // The bytes are kept as they are in the file: the lone LF ends are not turned into CR LF and the
  // line beyond the count is not cut off. The history below takes only the two counted events.
  EXPECT_EQ(site.Reads()[0].journal, odd);
  // The source is the file's name without its folder.
  EXPECT_EQ(site.Reads()[0].source, "odd.mes");
  EXPECT_EQ(site.History(), (std::vector<std::string>{Ev(1), Ev(2)}));
}

TEST_P(SiteSync, AHistoryChangedMeanwhileIsDecidedAgain) {
  SiteRun site(GetParam());
  ASSERT_EQ(site.Sync(Range(0, 3), {}), Outcome::kDone);
  // While the first user thinks about the archive question, another
  // program joins its own journal: the first decision is then made again
  // on the new history (and its questions asked again).
  class Meanwhile final : public test::ScriptedDialogs {
   public:
    std::function<void()> at_first_question;
    // The callback is taken out of the member before it is called, so it runs at the first
    // question only; the question asked again after the second decision finds it empty.
    bool Ask(const std::string& question) override {
      if (at_first_question) {
        std::exchange(at_first_question, nullptr)();
      }
      return ScriptedDialogs::Ask(question);
    }
  } user;
  user.at_first_question = [&] {
    // Opens the same place a second time, as another program would, so the change reaches the
    // first user's command only through the stored book.
    const std::unique_ptr<SiteBook> other = site.place().Open();
    test::ScriptedDialogs other_user;
    other_user.answers = {true};
    Session session{CalendarDate{2026, 12, 17}};
    // Shares days 2 and 3 with the history 0 to 3, so one answer is enough and the history becomes
    // 0 to 5 while the first question is still open.
    session.journal = JournalOf(Range(2, 5));
    SiteCommands commands(session, other_user, *other);
    EXPECT_EQ(commands.SynchroniseJournal(SiteRun::kSite, "other", "other"), Outcome::kDone);
  };
  // Both answers go to the archive question: the first for the decision on days 0 to 3, which is
  // then dropped, the second for the decision on days 0 to 5. There is no gap in either, so the
  // result has no marker.
  EXPECT_EQ(site.Sync(Range(3, 7), {true, true}, &user), Outcome::kDone);
  EXPECT_EQ(user.Logged("ask").size(), 2u);
  EXPECT_EQ(site.History(), Range(0, 7));
  // The first history, the other program's journal and this one: the dropped decision leaves no
  // read of its own.
  EXPECT_EQ(site.Reads().size(), 3u);
}

TEST_P(SiteSync, RebuildingFromTheReadsGivesTheSameHistory) {
  SiteRun site(GetParam());
  ASSERT_EQ(site.Sync(Range(10, 14), {}), Outcome::kDone);
  site.Sync(Range(13, 16), {true});
  site.Sync(Range(20, 22), {false});        // declined: not replayed
  site.Sync(Range(12, 13), {});             // refused: not replayed
  site.Sync(Range(20, 22), {true, true});   // gap, after
  site.Sync(Range(2, 4), {true, true});     // gap, before
  site.Sync(Range(0, 3), {true});           // overlap, journal first
  const std::vector<std::string> history = site.History();
  // Days 10 to 16 give 7 lines, the gap after them a marker and 3 events (11), the gap before a
  // marker and 3 more (15), and the last journal adds only days 0 and 1, which makes 17.
  ASSERT_EQ(history.size(), 17u);
  {
    // Spoil the history, then rebuild it.
    std::vector<std::string> wrong{"x"};
    // A change of kind kAll puts the given lines in place of the whole history. `line_at` returns
    // a view into `wrong`, so `wrong` has to outlive the call of Store.
    HistoryChange change;
    change.kind = HistoryChange::kAll;
    change.count = 1;
    change.line_at = [&](std::size_t) { return std::string_view(wrong[0]); };
    // The revision is read just before storing, because the change is meant for the history as it
    // stands at that moment; Store reports by its result whether it was made.
    const std::int64_t revision = site.book().ReadHistory(site.Id())->Revision();
    ASSERT_TRUE(site.book().Store(site.Id(), revision, nullptr, change));
  }
  test::ScriptedDialogs user;
  Session session{CalendarDate{2026, 12, 17}};
  SiteCommands commands(session, user, site.book());
  EXPECT_EQ(commands.Rebuild(SiteRun::kSite), Outcome::kDone);
  EXPECT_EQ(site.History(), history);
  // 5 is the number of reads replayed out of the 7 stored: the declined and the refused one are
  // passed over. 17 is the number of lines in the rebuilt history, markers included.
  EXPECT_EQ(user.Logged("status"),
            std::vector<std::string>{ToUtf8(SiteRebuiltStatus(SiteRun::kSite, 5, 17))});
}

TEST_P(SiteSync, ImportTakesTheFilesOldestFirstEachARead) {
  test::TempDir dir;
  WriteLines(dir / "c.mes", FileLines(Range(6, 9)));
  WriteLines(dir / "a.mes", FileLines(Range(0, 3)));
  WriteLines(dir / "b.mes", FileLines(Range(3, 6)));
  SiteRun site(GetParam());
  test::ScriptedDialogs user;
  // Taken oldest first, "a.mes" is the first history and asks nothing, and the other two each
  // overlap by one day and ask once. In the order passed in, "a.mes" would follow "c.mes" across a
  // gap, with one more question and a marker in the history.
  user.answers = {true, true};
  Session session{CalendarDate{2026, 12, 17}};
  SiteCommands commands(session, user, site.book());
  EXPECT_EQ(commands.Import(SiteRun::kSite, {dir / "c.mes", dir / "a.mes", dir / "b.mes"}),
            Outcome::kDone);
  EXPECT_EQ(site.History(), Range(0, 9));
  const std::vector<StoredRead> reads = site.Reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].source, "a.mes");
  EXPECT_EQ(reads[1].source, "b.mes");
  EXPECT_EQ(reads[2].source, "c.mes");
}

TEST_P(SiteSync, SearchesAndCountsAcrossSites) {
  SiteRun site(GetParam());
  SiteBook& book = site.book();
  book.AddSite(test::Named("Юг"));
  ASSERT_EQ(site.Sync({Ev(1), Ev(2)}, {}), Outcome::kDone);
  {
    // SiteRun::Sync writes to kSite only, so the second site is filled through a command of its
    // own on the same book.
    test::ScriptedDialogs user;
    Session session{CalendarDate{2026, 12, 17}};
    session.journal = JournalOf({OnDay(2, 1), OnDay(3, 1, "x")});
    SiteCommands commands(session, user, book);
    ASSERT_EQ(commands.SynchroniseJournal("Юг", "j", "test"), Outcome::kDone);
  }
  test::ScriptedDialogs user;
  Session session{CalendarDate{2026, 12, 17}};
  SiteCommands commands(session, user, book);

  // Every event of every site, by site name order ("Объект..." before "Юг").
  SiteCommands::Found all;
  ASSERT_EQ(commands.Search({}, std::nullopt, all), Outcome::kDone);
  // Row 0 is the heading, so RowCount is one more than the events found: here 5 for four events,
  // which have rows 1 to 4.
  ASSERT_EQ(all.table.RowCount(), 5);
  EXPECT_EQ(all.table.EventLine(1), Ev(1));
  EXPECT_EQ(all.table.EventLine(4), OnDay(3, 1, "x"));

  // The period of 2 March 2007 admits one event of the second site.
  FilterCriteria period;
  // Both ends of the period are included, so a period from 2 March to 2 March covers that whole
  // day.
  period.by_date = true;
  period.period_from = {2007, 3, 2};
  period.period_to = {2007, 3, 2};
  SiteCommands::Found found;
  ASSERT_EQ(commands.Search({}, period, found), Outcome::kDone);
  ASSERT_EQ(found.table.RowCount(), 2);
  EXPECT_EQ(found.sites, std::vector<std::string>{"Юг"});
  test::TempDir dir;
  // The extension chooses the form: ".mes" gives a journal file with its count line, ".csv" a
  // table with a column for the site.
  ASSERT_EQ(commands.WriteFound(found, dir / "out.mes"), Outcome::kDone);
  EXPECT_EQ(test::FileText(dir / "out.mes"), test::TextOfLines(FileLines({OnDay(2, 1)})));
  ASSERT_EQ(commands.WriteFound(all, dir / "out.csv"), Outcome::kDone);
  const std::string csv = test::FileText(dir / "out.csv");
  // The text begins with the UTF-8 byte order mark, followed by the heading. Below, the site's
  // name is put in quotes with its inner quotes doubled, since its semicolon would otherwise split
  // the cell.
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBFОбъект;№;Дата;", 0), 0u) << csv;
  EXPECT_NE(csv.find("\r\n\"Объект \"\"Север\"\"; №1\";1;01.03.2007;01:00:00;Взят;"),
            std::string::npos)
      << csv;
  // The numbers run on across the sites: the last event of the second site is number 4, not 2.
  EXPECT_NE(csv.find("\r\nЮг;4;03.03.2007;01:00:00;Ex;"), std::string::npos) << csv;

  // By event type, from the book's candidates: the arming events only.
  FilterCriteria armed;
  armed.by_event = true;
  armed.event[kOnLine] = true;
  ASSERT_EQ(commands.Search({}, armed, found), Outcome::kDone);
  ASSERT_EQ(found.table.RowCount(), 3);
  EXPECT_EQ(found.table.EventLine(2), Ev(2));
  // Or the period as well: both groups are joined by OR.
  armed.by_date = true;
  armed.period_from = armed.period_to = {2007, 3, 3};
  // `found` is used again from search to search, and each search replaces what was in it: 4 rows
  // now are the heading, the two arming events and the one of 3 March.
  ASSERT_EQ(commands.Search({}, armed, found), Outcome::kDone);
  ASSERT_EQ(found.table.RowCount(), 4);
  EXPECT_EQ(found.table.EventLine(3), OnDay(3, 1, "x"));

  // Within days: of what the criteria admit, only the events of those days.
  armed.by_date = false;
  // Days narrow the result, unlike the criteria's own period, which is joined by OR and can widen
  // it. The arming events are both of 1 March, so the first range keeps both and the second leaves
  // nothing.
  const SiteCommands::Days first_of_march{{2007, 3, 1}, {2007, 3, 1}};
  const SiteCommands::Days rest_of_march{{2007, 3, 2}, {2007, 3, 31}};
  ASSERT_EQ(commands.Search({}, armed, found, first_of_march), Outcome::kDone);
  ASSERT_EQ(found.table.RowCount(), 3);
  EXPECT_EQ(found.table.EventLine(2), Ev(2));
  ASSERT_EQ(commands.Search({}, armed, found, rest_of_march), Outcome::kDone);
  EXPECT_TRUE(IsEmptySearchResult(found.table));
  EXPECT_TRUE(found.sites.empty());
  ASSERT_EQ(commands.Search({}, armed, found, first_of_march, true), Outcome::kDone);
  EXPECT_EQ(found.sites, std::vector<std::string>{SiteRun::kSite});
  // site_of has one entry for each event found, an index into `sites`. Since `sites` lists only
  // sites with a hit, the second site also has index 0 below, when the first has none.
  EXPECT_EQ(found.site_of, (std::vector<std::size_t>{0, 0}));
  // Without criteria, every event of those days.
  ASSERT_EQ(commands.Search({}, std::nullopt, found, rest_of_march), Outcome::kDone);
  ASSERT_EQ(found.table.RowCount(), 3);
  EXPECT_EQ(found.sites, std::vector<std::string>{"Юг"});
  EXPECT_EQ(found.table.EventLine(2), OnDay(3, 1, "x"));
  // Counted only: the sites and each found event's site.
  ASSERT_EQ(commands.Search({}, std::nullopt, found, rest_of_march, true), Outcome::kDone);
  EXPECT_EQ(found.sites, std::vector<std::string>{"Юг"});
  EXPECT_EQ(found.site_of, (std::vector<std::size_t>{0, 0}));

  // Nothing admitted: nothing to write.
  period.period_from = period.period_to = {2008, 1, 1};
  // A search that finds nothing still succeeds; it is the writing that is refused, before any file
  // is made. A site name that is not in the book makes the search itself fail.
  ASSERT_EQ(commands.Search({"Юг"}, period, found), Outcome::kDone);
  EXPECT_EQ(commands.WriteFound(found, dir / "none.mes"), Outcome::kRefused);
  EXPECT_FALSE(fs::exists(dir / "none.mes"));
  EXPECT_EQ(commands.Search({"нет"}, period, found), Outcome::kFailed);

  std::vector<SiteCommands::SiteCounts> counts;
  ASSERT_EQ(commands.Count({}, counts), Outcome::kDone);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].counts.Total(), 2);
  EXPECT_EQ(counts[1].site, "Юг");
  EXPECT_EQ(counts[1].counts.days.size(), 2u);
}

// Uses FilterJournal on each history as the reference and requires the search through the book to
// find the same events in the same order, also for lines that carry two types or too few cells.
TEST_P(SiteSync, ASearchByTypesAdmitsWhatTheFilterAdmitsWhateverTheLinesKeptType) {
  SiteRun site(GetParam());
  SiteBook& book = site.book();
  const std::string alarm = "01.03.07R10:00:00R" + Ru("СобытиеRразделR") + Ru("Тревога:") + "RR";
  const std::string armed_fire =
      "02.03.07R10:00:00R" + Ru("Взят") + "RR" + Ru("Пожар:") + "RR";  // two types
  const std::string short_armed = "03.03.07R10:00:00R" + Ru("Взят") + "R";  // not six cells
  const std::vector<std::vector<std::string>> histories = {
      {alarm, armed_fire, Ev(5)},
      {short_armed, "03.03.07R11:00:00RxRRRR", alarm},
  };
  test::ScriptedDialogs user;
  Session session{CalendarDate{2026, 12, 17}};
  SiteCommands commands(session, user, book);
  for (std::size_t i = 0; i < histories.size(); ++i) {
    const SiteId id = book.AddSite(test::Named("site " + std::to_string(i)));
    // Stored directly, without a synchronisation, so that the book can hold lines a journal would
    // not normally bring, among them a short line and a history out of time order. The site is
    // new, hence revision 0.
    const HistoryChange change = test::LinesChange(histories[i]);
    ASSERT_TRUE(book.Store(id, 0, nullptr, change));
  }
  // A pair of equal types chooses just one, since its flag is set twice; the other pairs choose
  // two. armed_fire has both the arming and the fire type, so it must be found by either and only
  // once.
  const std::vector<std::array<int, 2>> choices = {
      {kOnLine, kOnLine}, {kAlarm, kAlarm}, {kFire, kAlarm}, {kOnLine, kAlarm}};
  for (const auto& chosen : choices) {
    FilterCriteria criteria;
    criteria.by_event = true;
    for (const int type : chosen)
      criteria.event[static_cast<std::size_t>(type)] = true;
    // What the filter admits of each history alone, in site order.
    std::vector<std::string> expected;
    for (const auto& history : histories) {
      const JournalTable table = JournalOf(history);
      JournalTable report;
      // Each history gets a fresh copy of the criteria, so that nothing the filter might do to
      // them carries over to the next one.
      FilterCriteria used = criteria;
      FilterJournal(table, used, report);
      for (int r = 1; !IsEmptySearchResult(report) && r < report.RowCount(); ++r)
        expected.emplace_back(report.EventLine(r));
    }
    // The days cover all of March 2007 and so every event stored here. The search within days must
    // therefore give the same list as the one without.
    for (const bool by_days : {false, true}) {
      SiteCommands::Found found;
      std::optional<SiteCommands::Days> days;
      if (by_days)
        days = SiteCommands::Days{{2007, 3, 1}, {2007, 3, 31}};
      ASSERT_EQ(commands.Search({}, criteria, found, days), Outcome::kDone);
      std::vector<std::string> seen;
      for (int r = 1; !IsEmptySearchResult(found.table) && r < found.table.RowCount(); ++r)
        seen.emplace_back(found.table.EventLine(r));
      EXPECT_EQ(seen, expected) << chosen[0] << " " << chosen[1] << " " << by_days;
    }
  }
}

TEST_P(SiteSync, RemovingASiteAsksFirst) {
  SiteRun site(GetParam());
  ASSERT_EQ(site.Sync({Ev(1)}, {}), Outcome::kDone);
  // No comes first: the site has to survive it, since the second pass needs it to answer Yes and
  // see it removed.
  for (const bool yes : {false, true}) {
    test::ScriptedDialogs user;
    user.answers = {yes};
    Session session{CalendarDate{2026, 12, 17}};
    SiteCommands commands(session, user, site.book());
    EXPECT_EQ(commands.Remove(SiteRun::kSite), yes ? Outcome::kDone : Outcome::kCancelled);
    EXPECT_EQ(user.Logged("ask"), std::vector<std::string>{ToUtf8(RemoveSiteQuestion(SiteRun::kSite, 1, 1))});
    EXPECT_EQ(site.book().FindSite(SiteRun::kSite).has_value(), !yes);
  }
}

// Each TEST_P above runs once for each back end, with the back end's name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Backends, SiteSync, ::testing::ValuesIn(test::BookBackends()),
                         test::BackendName);

}  // namespace
}  // namespace journex
