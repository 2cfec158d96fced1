// journex-cli's site book commands as a user runs them: exit statuses,
// messages, bad input that loses nothing, two syncs into one site at the
// same moment, and a program killed while it writes the book.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive_generator.hpp"
#include "base/text.hpp"
#include "files/line_io.hpp"
#include "store/book_backends.hpp"
#include "store/sqlite/sqlite_book.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "support/sync_fixture.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::FileLines;
using test::JanuaryDay;
using test::JanuaryDays;

// A fresh book of each back end (tests/store/book_backends.hpp).
class SiteCli : public ::testing::TestWithParam<test::BookBackend> {
 protected:
  // A back end gives no place when its server is not available; its tests are then skipped and the
  // other back ends still run.
  void SetUp() override {
    place_ = GetParam().make();
    if (!place_)
      GTEST_SKIP() << test::kNoTestServer;
  }
  // Appends the book's location, so the tests write only the command itself. Relative file names
  // in it mean files of the test's directory, which is the working directory.
  test::ProgramResult Cli(std::vector<std::string> args) {
    args.push_back("--db");
    args.push_back(db());
    return test::RunProgram(JOURNEX_CLI, args, dir_.path());
  }
  std::string db() const { return place_->Location(); }
  // A fresh book of the same back end.
  std::unique_ptr<test::BookPlace> NewPlace() const { return GetParam().make(); }
  fs::path Write(const std::string& name, const std::vector<std::string>& events) {
    WriteLines(dir_ / name, FileLines(events));
    return dir_ / name;
  }
  const test::TempDir& dir() const { return dir_; }
  std::string Shown(const test::ProgramResult& r) const { return r.output; }

 private:
  test::TempDir dir_;
  std::unique_ptr<test::BookPlace> place_;
};

// For tests that are about book files and so do not run once for each back end.
class SiteCliFile : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::vector<std::string>& events) {
    WriteLines(dir_ / name, FileLines(events));
    return dir_ / name;
  }
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
};

// Follows one site through its whole life, so each step relies on the name that the step before
// left.
TEST_P(SiteCli, SitesAreAddedListedShownRenamedAndRemoved) {
  // Quotes, a semicolon and an apostrophe are characters with a meaning in CSV or in SQL, and the
  // name has to come back unchanged through both.
  const std::string name = "Склад \"Север\"; №1 'A'";
  EXPECT_EQ(Cli({"site", "add", name, "--address", "ул. Мира, 5", "--port", "com 2", "--speed",
                 "4800"})
                .status,
            0);
  // A name already in the book is refused by the store with 3, while the speed 9600 below is
  // refused as an argument with 2.
  const test::ProgramResult duplicate = Cli({"site", "add", name});
  EXPECT_EQ(duplicate.status, 3);
  EXPECT_NE(duplicate.output.find("уже есть в базе"), std::string::npos) << duplicate.output;
  EXPECT_EQ(Cli({"site", "add", std::string(1000, 'L')}).status, 0);
  EXPECT_EQ(Cli({"site", "add", "X", "--speed", "9600"}).status, 2);

  const test::ProgramResult list = Cli({"site", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find(name + "\tул. Мира, 5\tcom 2\n"), std::string::npos) << list.output;
  const test::ProgramResult csv = Cli({"site", "list", "--csv"});
  // The name holds a semicolon and quotes, so the field is quoted and each quote inside is
  // doubled. The fields without a value stay as empty columns between the semicolons, and the
  // speed appears here though the plain list leaves it out.
  EXPECT_NE(csv.output.find("\"Склад \"\"Север\"\"; №1 'A'\";ул. Мира, 5;;;com 2;4800;"),
            std::string::npos)
      << csv.output;

  const test::ProgramResult show = Cli({"site", "show", name});
  EXPECT_EQ(show.status, 0);
  EXPECT_NE(show.output.find("Скорость: 4800\n"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("Считанных журналов: 0\n"), std::string::npos) << show.output;
  EXPECT_EQ(Cli({"site", "show", "нет такого"}).status, 3);

  // The long name was taken by the second site above, so the rename fails as a duplicate. The next
  // rename still finds the site under its old name, which shows that nothing changed.
  EXPECT_EQ(Cli({"site", "rename", name, std::string(1000, 'L')}).status, 3);
  EXPECT_EQ(Cli({"site", "rename", name, "Юг"}).status, 0);
  EXPECT_EQ(Cli({"site", "show", "Юг"}).status, 0);

  // Asked without a terminal: taken as No.
  EXPECT_EQ(Cli({"site", "remove", "Юг"}).status, 1);
  EXPECT_EQ(Cli({"site", "show", "Юг"}).status, 0);
  EXPECT_EQ(Cli({"site", "remove", "Юг", "--yes"}).status, 0);
  EXPECT_EQ(Cli({"site", "show", "Юг"}).status, 3);
}

TEST_P(SiteCli, SyncIntoASiteHasTheExitStatusesOfSyncWithAFile) {
  ASSERT_EQ(Cli({"site", "add", "S"}).status, 0);
  // The first two journals overlap on days 4 and 5, and the third begins twelve days after the
  // second ends, so it has nothing in common with the history.
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  const fs::path next = Write("next.mes", JanuaryDays(4, 8));
  const fs::path gap = Write("gap.mes", JanuaryDays(20, 21));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* shown;
  };
  // The order matters, as each row meets the site as the rows before left it. The first five each
  // store a read, even where the question was taken as No or nothing was new. The last three fail
  // before that: an unknown site, a file and a site given together, and a missing journal. That
  // makes five reads.
  const Case cases[] = {
      {{"sync", first.string(), "--site", "S"}, 0, "начата с этого журнала"},
      {{"sync", next.string(), "--site", "S"}, 1, ""},  // the question, taken as No
      {{"sync", next.string(), "--site", "S", "--yes"}, 0, "Синхронизация завершена"},
      {{"sync", next.string(), "--site", "S", "--yes"}, 1, "Архивный файл не обновлен"},
      {{"sync", gap.string(), "--site", "S"}, 1, "не имеют общей границы"},
      {{"sync", next.string(), "--site", "нет"}, 3, "не найден в базе объектов"},
      {{"sync", next.string(), "other.mes", "--site", "S"}, 2, ""},
      {{"sync", (dir() / "none.mes").string(), "--site", "S"}, 1, "Файла не существует"},
  };
  for (const Case& c : cases) {
    const test::ProgramResult r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
  }
  // Every journal that reached the site is a read: five of them.
  EXPECT_NE(Cli({"site", "show", "S"}).output.find("Считанных журналов: 5\n"), std::string::npos);

  // A journal file that fails the acceptance test: refused, nothing stored.
  test::WriteFileText(dir() / "foreign.mes", "1\r\nhello world\r\n");
  // Saying yes in advance does not get a foreign file past the acceptance test.
  const test::ProgramResult foreign = Cli({"sync", "foreign.mes", "--site", "S", "--yes"});
  EXPECT_EQ(foreign.status, 1);
  EXPECT_NE(foreign.output.find("не соответствует программе"), std::string::npos);
  // The number of reads is still five, unlike after a declined sync, which does add a read.
  EXPECT_NE(Cli({"site", "show", "S"}).output.find("Считанных журналов: 5\n"), std::string::npos);

  // The exported archive is the file-based chain's.
  fs::create_directory(dir() / "out");
  // Exported into a folder of its own, since the sync with a file below writes an archive of the
  // same name into the test's directory.
  ASSERT_EQ(Cli({"site", "export", "S", "-o", "out", "--txt"}).status, 0);
  // Repeats with files what the site went through: days 1 to 5, then the journal of days 4 to 8.
  // Both ways must give the same bytes in the archive and in its text copy.
  const fs::path archive = Write("archive.mes", JanuaryDays(1, 5));
  // Run without the Cli helper, which would add --db to a command that works on files.
  ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"sync", next.string(), archive.string(), "--yes",
                                           "--txt"})
                .status,
            0);
  EXPECT_EQ(test::FileText(dir() / "out" / "Archive_Journex-KUZ.mes"),
            test::FileText(dir() / "Archive_Journex-KUZ.mes"));
  EXPECT_EQ(test::FileText(dir() / "out" / "Archive_Journex-KUZ.txt"),
            test::FileText(dir() / "Archive_Journex-KUZ.txt"));
  EXPECT_EQ(Cli({"site", "rebuild", "S"}).status, 0);
}

// Both sites hold days 2 and 3, day 1 is only in A and day 4 only in B, so each result shows which
// sites it was taken from.
TEST_P(SiteCli, HistoryAndStatsAcrossSites) {
  ASSERT_EQ(Cli({"site", "add", "A"}).status, 0);
  ASSERT_EQ(Cli({"site", "add", "B"}).status, 0);
  ASSERT_EQ(Cli({"site", "import", "A", Write("a.mes", JanuaryDays(1, 3)).string()}).status, 0);
  ASSERT_EQ(Cli({"site", "import", "B", Write("b.mes", JanuaryDays(2, 4)).string()}).status, 0);
  // The command is run again for the failure message; the streamed part is evaluated only when the
  // check fails.
  ASSERT_EQ(Cli({"history", "--period", "02.01.2007-02.01.2007", "-o", "found.mes"}).status, 0)
      << Cli({"history", "--period", "02.01.2007-02.01.2007", "-o", "found.mes"}).output;
  // The day is found in both sites and is written twice: equal events of different sites are not
  // merged.
  EXPECT_EQ(test::FileText(dir() / "found.mes"),
            test::TextOfLines(FileLines({JanuaryDay(2), JanuaryDay(2)})));
  ASSERT_EQ(Cli({"history", "--site", "B", "-o", "b.csv"}).status, 0);
  const std::string csv = test::FileText(dir() / "b.csv");
  // Day 4 is the third event of B, which held days 2 to 4, so the row carries the number 3.
  EXPECT_NE(csv.find("\r\nB;3;04.01.2007;08:00:00;"), std::string::npos) << csv;
  EXPECT_EQ(Cli({"history", "--site", "C", "-o", "c.csv"}).status, 3);

  // One type within days: the period option joins by OR, --within narrows.
  ASSERT_EQ(Cli({"history", "--events", "online", "--within", "03.01.2007-04.01.2007", "-o",
                 "within.mes"})
                .status,
            0);
  // Day 3 comes from both sites and day 4 from B alone. The events are ordered by time across the
  // sites and not listed site by site.
  EXPECT_EQ(test::FileText(dir() / "within.mes"),
            test::TextOfLines(FileLines({JanuaryDay(3), JanuaryDay(3), JanuaryDay(4)})));
  const test::ProgramResult counted =
      Cli({"history", "--events", "online", "--within", "03.01.2007-04.01.2007", "--count"});
  EXPECT_EQ(counted.status, 0);
  EXPECT_EQ(counted.output, "A: 1\nB: 2\nВсего найдено событий: 3\n");
  // Only A has an event on day 1, and a site without matches is left out of the list instead of
  // being shown with zero.
  EXPECT_EQ(Cli({"history", "--within", "01.01.2007-01.01.2007", "--count"}).output,
            "A: 1\nВсего найдено событий: 1\n");
  EXPECT_EQ(Cli({"history", "--within", "2007-01-01", "--count"}).status, 2);
  // The result needs exactly one destination: neither a file nor --count is a usage error, and so
  // are both together in the next check.
  EXPECT_EQ(Cli({"history", "--events", "online"}).status, 2);
  EXPECT_EQ(Cli({"history", "--count", "-o", "x.mes"}).status, 2);

  // The table covers both sites. Its output starts with the UTF-8 byte order mark, and each site
  // has three events, which show in the row of their kind and again in the total.
  const test::ProgramResult stats = Cli({"stats", "--all", "--by", "kind", "--csv"});
  EXPECT_EQ(stats.status, 0);
  // The program's one CSV form, with the site as a first column.
  EXPECT_EQ(stats.output.rfind("\xEF\xBB\xBFОбъект;Вид событий;", 0), 0u) << stats.output;
  EXPECT_NE(stats.output.find("\r\nA;Взятия и снятия;0;0;3;0;0;3\r\n"), std::string::npos)
      << stats.output;
  EXPECT_NE(stats.output.find("\r\nB;Всего;0;0;3;0;0;3\r\n"), std::string::npos) << stats.output;
  EXPECT_EQ(Cli({"stats", "--site", "A"}).status, 0);
  // One site and all sites exclude each other.
  EXPECT_EQ(Cli({"stats", "--site", "A", "--all"}).status, 2);
}

TEST_F(SiteCliFile, AFileThatIsNotASiteBookIsRefusedAndLeftAsItIs) {
  const fs::path journal = Write("journal.mes", JanuaryDays(1, 3));
  // The bytes are kept to show that a file given by mistake as a book is not written to when it is
  // opened.
  const std::string before = test::FileText(journal);
  const test::ProgramResult r =
      test::RunProgram(JOURNEX_CLI, {"site", "list", "--db", journal.string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find(journal.string()), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("не является базой объектов"), std::string::npos) << r.output;
  EXPECT_EQ(test::FileText(journal), before);

  // JOURNEX_DB names the book when --db is not given.
  const fs::path other = dir() / "env.db";
  // Run through env, which sets the variable for this one command, and with no --db that could
  // take its place. Opening the file afterwards shows that the site went where the variable
  // pointed.
  EXPECT_EQ(test::RunProgram("env", {"JOURNEX_DB=" + other.string(), JOURNEX_CLI, "site", "add",
                                     "E"})
                .status,
            0);
  EXPECT_TRUE(OpenSqliteBook(other)->FindSite("E"));
}

TEST_P(SiteCli, OnlyAddingASiteMakesABookEveryOtherCommandSaysThereIsNone) {
  const fs::path journal = Write("journal.mes", JanuaryDays(1, 3));
  // The back ends report a missing book in different words: for SQLite the file itself is missing,
  // while on a server only the book is.
  const char* none = GetParam().name == "Sqlite" ? "файл не найден" : "нет базы объектов";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"site", "list"},
           {"site", "show", "A"},
           {"site", "import", "A", journal.string()},
           {"sync", journal.string(), "--site", "A", "--yes"},
           {"history", "--count"},
           {"stats", "--all"},
       }) {
    // All the commands meet the same place, so one that quietly made an empty book would change
    // the answer to the next. Reading and writing commands are both in the list.
    const test::ProgramResult r = Cli(args);
    EXPECT_EQ(r.status, 3) << args[0] << " " << args[1] << ": " << r.output;
    EXPECT_NE(r.output.find(none), std::string::npos) << r.output;
  }
  // None of them made the book; adding a site does.
  EXPECT_EQ(Cli({"site", "list"}).status, 3);
  EXPECT_EQ(Cli({"site", "add", "A"}).status, 0);
  const test::ProgramResult listed = Cli({"site", "list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // A site without an address or a port is listed by its name alone.
  EXPECT_EQ(listed.output, "A\n");
}

TEST_F(SiteCliFile, AMistypedBookFileIsNamedAndNothingIsMadeForIt) {
  // The folder is missing too, so the last check can show that not even the path to the book was
  // created.
  const fs::path missing = dir() / "no such folder" / "sites.db";
  const test::ProgramResult r =
      test::RunProgram(JOURNEX_CLI, {"history", "--count", "--db", missing.string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find(missing.string()), std::string::npos) << r.output;
  // The same path given through the variable must be treated as if it came from --db.
  EXPECT_EQ(test::RunProgram("env", {"JOURNEX_DB=" + missing.string(), JOURNEX_CLI, "site", "list"})
                .status,
            3);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

// The history of the site after `journals` synchronised one after another
// into a fresh book, as a journal file.
std::string Sequential(test::BookPlace& place, const fs::path& dir, const fs::path& first,
                       const std::vector<fs::path>& journals) {
  // Gives the reference that the races below are compared with. The exit statuses are not looked
  // at, because a journal that brings nothing new ends with 1 in the normal course. The result
  // file is overwritten by each call, so its text is returned and not its path.
  const std::string db = place.Location();
  const auto cli = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--db", db});
    return test::RunProgram(JOURNEX_CLI, args, dir);
  };
  cli({"site", "add", "S"});
  // Runs without --yes, because the first journal of an empty site starts the history without a
  // question.
  cli({"sync", first.string(), "--site", "S"});
  for (const fs::path& j : journals)
    cli({"sync", j.string(), "--site", "S", "--yes"});
  test::RunProgram(JOURNEX_CLI, {"history", "-o", "sequential.mes", "--db", db}, dir);
  return test::FileText(dir / "sequential.mes");
}

TEST_P(SiteCli, TwoSyncsIntoOneSiteAtOnceStoreBothReadsOneAfterTheOther) {
  // The ranges are chosen so that the order shows. After days 1 to 5, journal one (4 to 7)
  // connects to journal two (6 to 10) without a break, but journal two taken first begins on day 6
  // and shares nothing with the history.
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  const fs::path one = Write("one.mes", JanuaryDays(4, 7));
  const fs::path two = Write("two.mes", JanuaryDays(6, 10));
  const std::string one_then_two = Sequential(*NewPlace(), dir().path(), first, {one, two});
  const std::string two_then_one = Sequential(*NewPlace(), dir().path(), first, {two, one});
  // If both orders gave the same history, the comparison after the race could not tell one
  // following the other from a mixture.
  ASSERT_NE(one_then_two, two_then_one);
  int orders[2] = {0, 0};
  for (int round = 0; round < 15; ++round) {
    const auto place = NewPlace();
    const std::string book = place->Location();
    const auto args = [&](std::vector<std::string> a) {
      a.insert(a.begin(), JOURNEX_CLI);
      a.insert(a.end(), {"--db", book, "--yes"});
      return a;
    };
    ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"site", "add", "S", "--db", book}).status, 0);
    test::RunProgram(JOURNEX_CLI, {"sync", first.string(), "--site", "S", "--db", book});
    // Both programs are started before either is waited for, so that they can meet in the book.
    test::Process a(args({"sync", one.string(), "--site", "S"}), dir() / "a.txt");
    test::Process b(args({"sync", two.string(), "--site", "S"}), dir() / "b.txt");
    const int status_a = a.Wait();
    const int status_b = b.Wait();
    // Status 1 is allowed because the sync that comes second may find nothing to add; its read is
    // stored all the same.
    EXPECT_TRUE(status_a == 0 || status_a == 1) << test::FileText(dir() / "a.txt");
    EXPECT_TRUE(status_b == 0 || status_b == 1) << test::FileText(dir() / "b.txt");
    const auto opened = place->Open();
    const auto reads = opened->Reads(opened->FindSite("S")->id);
    // The first journal and both racing ones: neither sync may lose its read to the other.
    EXPECT_EQ(reads.size(), 3u);
    ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"history", "-o", "race.mes", "--db", book},
                               dir().path())
                  .status,
              0);
    const std::string history = test::FileText(dir() / "race.mes");
    // Anything but one of the two sequential results would mean that a sync had worked on a
    // history that the other was changing.
    EXPECT_TRUE(history == one_then_two || history == two_then_one) << "round " << round;
    ++orders[history == one_then_two ? 0 : 1];
  }
  // Timing decides how often each order wins, so the numbers are only printed.
  std::printf("one then two: %d, two then one: %d\n", orders[0], orders[1]);
}

TEST_P(SiteCli, AProgramKilledWhileWritingLeavesTheBookAsBeforeOrAfter) {
  journalgen::ArchiveShape shape;
  shape.events = 60000;
  const fs::path archive = dir() / "archive.mes";
  journalgen::WriteArchiveFile(shape, archive);
  // The fixed seed repeats the same delays in every run, though where they hit the program still
  // depends on the machine.
  std::mt19937 random(7);
  int before = 0, after = 0;
  for (int round = 0; round < 12; ++round) {
    const auto place = NewPlace();
    const std::string book = place->Location();
    // The site is added by the test itself, so the process to be killed has only the import to do.
    // The book opened for it is closed again at the end of the statement.
    place->Open()->AddSite([] {
      SiteFields f;
      f.name = "S";
      return f;
    }());
    test::Process import({JOURNEX_CLI, "site", "import", "S", archive.string(), "--db", book},
                         dir() / "import.txt");
    // Waits for less than 120 milliseconds, so the kill can come at the start of the program, in
    // the middle of its writing or after its end.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 120000));
    import.Signal(SIGKILL);
    import.Wait();
    // Opened only after the program is gone, so the book shows what is really stored, including
    // any recovery on opening.
    const auto opened = place->Open();
    const SiteId site = opened->FindSite("S")->id;
    const std::size_t reads = opened->Reads(site).size();
    const std::int64_t lines = opened->Span(site).count;
    // The read and the history belong together: no read must mean no lines.
    if (reads == 0) {
      EXPECT_EQ(lines, 0) << "round " << round;
      ++before;
    } else {
      EXPECT_EQ(reads, 1u) << "round " << round;
      // The archive has its markers as lines too, so a complete import counts events and markers
      // together.
      EXPECT_EQ(lines, shape.events + shape.markers) << "round " << round;
      ++after;
    }
  }
  std::printf("killed before the end: %d, after it: %d\n", before, after);
}

// Unlike the import above, this sync changes a history that already exists, so a partial write
// could damage old lines as well as lose new ones.
TEST_P(SiteCli, ASyncKilledAtAnyInstantLeavesTheBookAsBeforeOrAfter) {
  journalgen::ArchiveShape shape;
  shape.events = 30000;
  std::vector<std::string> history;
  journalgen::GenerateArchiveLines(shape,
                                   [&](std::string_view line) { history.emplace_back(line); });
  const fs::path journal = dir() / "journal.mes";
  journalgen::WriteContinuingJournal(shape, 968, 400, journal);
  // A book whose site holds the history, as one read made it.
  const auto fresh = [&] {
    // Builds the same starting point for every round directly through the store and not with the
    // tool. The revision of the still empty history is read just before and handed to Store, whose
    // answer is checked. Only the place is returned; the open book is closed on leaving.
    auto place = NewPlace();
    const auto book = place->Open();
    SiteFields f;
    f.name = "S";
    const SiteId site = book->AddSite(f);
    NewRead read;
    read.journal = "archive";
    read.outcome = ReadOutcome::kFirstHistory;
    const HistoryChange change = test::LinesChange(history);
    const std::int64_t revision = book->ReadHistory(site)->Revision();
    EXPECT_TRUE(book->Store(site, revision, &read, change));
    return place;
  };
  struct State {
    std::size_t reads = 0;
    std::vector<std::string> lines;
  };
  const auto state_of = [](test::BookPlace& place) {
    // Opens the book anew each time and reads every line, so two states can be compared in full
    // and not just by their size.
    const auto book = place.Open();
    const SiteId site = book->FindSite("S")->id;
    State state;
    state.reads = book->Reads(site).size();
    book->StreamLines(site, [&](const HistoryLine& line) { state.lines.push_back(line.line); });
    return state;
  };
  // Returns the process while it is still running, so the caller decides whether to wait for it or
  // to kill it.
  const auto sync = [&](test::BookPlace& place) {
    return std::make_unique<test::Process>(
        std::vector<std::string>{JOURNEX_CLI, "sync", journal.string(), "--site", "S", "--db",
                                 place.Location(), "--yes"},
        dir() / "sync.txt");
  };
  // What a whole sync makes of it, and how long it takes.
  auto place = fresh();
  // One undisturbed sync gives the two states that a killed one may leave, and the time within
  // which the kills have to fall.
  const State before = state_of(*place);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(sync(*place)->Wait(), 0) << test::FileText(dir() / "sync.txt");
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  const State after = state_of(*place);
  // The two states must differ both in their reads and in their lines, or the rounds below could
  // not tell which one they found.
  ASSERT_EQ(after.reads, before.reads + 1);
  ASSERT_NE(after.lines, before.lines);
  std::mt19937 random(11);
  int kept_before = 0, kept_after = 0;
  for (int round = 0; round < 10; ++round) {
    place = fresh();
    const auto killed = sync(*place);
    // The delay runs up to one and a half times the measured duration: for 20000 microseconds it
    // is 0 to 30000, so about a third of the kills fall after the expected end. The added 1 keeps
    // the divisor from being zero.
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % static_cast<unsigned>(took * 3 / 2 + 1)));
    // SIGKILL cannot be caught, so the program has no chance to finish or undo its work.
    killed->Signal(SIGKILL);
    killed->Wait();
    const State now = state_of(*place);
    // The number of reads decides which state is expected, and then all the lines must agree with
    // it. A new read with old lines, or the reverse, fails.
    if (now.reads == before.reads) {
      EXPECT_TRUE(now.lines == before.lines) << "round " << round;
      ++kept_before;
    } else {
      EXPECT_EQ(now.reads, after.reads) << "round " << round;
      EXPECT_TRUE(now.lines == after.lines) << "round " << round;
      ++kept_after;
    }
  }
  // The split depends on the speed of the machine and is printed, not checked; a run in which
  // every kill came late would still pass.
  std::printf("a sync of %lld us killed before the end: %d, after it: %d\n",
              static_cast<long long>(took), kept_before, kept_after);
}

TEST_P(SiteCli, FiveSyncsIntoOneSiteAtOnceStoreEveryReadInSomeOrder) {
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  // The ranges overlap in different ways, and days 2 to 14 contain three of the others, so
  // depending on the order some syncs find nothing new.
  const std::vector<fs::path> journals = {
      Write("j0.mes", JanuaryDays(3, 8)),  Write("j1.mes", JanuaryDays(4, 9)),   Write("j2.mes", JanuaryDays(7, 12)),
      Write("j3.mes", JanuaryDays(2, 14)), Write("j4.mes", JanuaryDays(10, 16)),
  };
  for (int round = 0; round < 6; ++round) {
    const auto place = NewPlace();
    const std::string book = place->Location();
    ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"site", "add", "S", "--db", book}).status, 0);
    ASSERT_EQ(
        test::RunProgram(JOURNEX_CLI, {"sync", first.string(), "--site", "S", "--db", book}).status,
        0);
    // All five are started before the first is waited for, and each has its own output file, so a
    // failure can be shown with the text of its own program.
    std::vector<std::unique_ptr<test::Process>> syncs;
    for (std::size_t j = 0; j < journals.size(); ++j) {
      syncs.push_back(std::make_unique<test::Process>(
          std::vector<std::string>{JOURNEX_CLI, "sync", journals[j].string(), "--site", "S",
                                   "--db", book, "--yes"},
          dir() / ("sync" + std::to_string(j) + ".txt")));
    }
    for (std::size_t j = 0; j < syncs.size(); ++j) {
      const int status = syncs[j]->Wait();
      EXPECT_TRUE(status == 0 || status == 1)
          << test::FileText(dir() / ("sync" + std::to_string(j) + ".txt"));
    }
    // Every read stored; the history is what the reads give synchronised
    // one after another in the order they were stored.
    const auto opened = place->Open();
    const std::vector<StoredRead> reads = opened->Reads(opened->FindSite("S")->id);
    // The first journal and the five of the race, including those that ended with status 1.
    ASSERT_EQ(reads.size(), 1 + journals.size()) << "round " << round;
    std::vector<fs::path> in_order;
    // Read 0 is the first journal, which Sequential synchronises itself. The others are written
    // out in the order they were stored, so their texts show which order the race took.
    for (std::size_t r = 1; r < reads.size(); ++r) {
      in_order.push_back(dir() / ("stored" + std::to_string(r) + ".mes"));
      test::WriteFileText(in_order.back(), reads[r].journal);
    }
    ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"history", "-o", "race.mes", "--db", book},
                               dir().path())
                  .status,
              0);
    // Five journals could be stored in 120 orders. Instead of trying them all, the test replays
    // the one that the book recorded into a fresh book and expects the same history.
    EXPECT_EQ(test::FileText(dir() / "race.mes"),
              Sequential(*NewPlace(), dir().path(), first, in_order))
        << "round " << round;
  }
}

// Runs each TEST_P above once for each back end, with the back end in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, SiteCli, ::testing::ValuesIn(test::BookBackends()),
                         test::BackendName);

}  // namespace
}  // namespace journex
