// journex-cli filter and sync run as a user would, up to a whole archive
// cycle: decode, sync into a new archive, grow it, bridge a gap, sync again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "filter/filter_engine.hpp"
#include "base/text.hpp"
#include "journal/event_time.hpp"
#include "support/run_program.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::EventSpec;
using test::ImageBuilder;

using Result = test::ProgramResult;

// Runs the tool in `dir` with no terminal on standard input.
Result Cli(const fs::path& dir, const std::vector<std::string>& args) {
  // The program runs inside `dir`, so plain names in the arguments, such as j.mes or
  // arch/first.mes, mean files of the test's own temporary directory.
  return test::RunProgram(JOURNEX_CLI, args, dir);
}

// The expected text comes in the code page of the journal files, while the program prints UTF-8,
// so it is converted before the search. Only a part of the output has to match, which leaves the
// words around it free.
bool Says(const Result& r, const std::string& cp1251) {
  return r.output.find(ToUtf8(cp1251)) != std::string::npos;
}

// ---- filter ----

Lines SampleJournal() {
  // Element 0 is the count line, so event n of the journal is element n and the cases below can
  // use their numbers as indexes directly. The last event is a lost-events marker, which has no
  // date and which no case expects to be selected.
  return {"5",
          "01.03.07R10:00:00R" + Ru("Взят") + "R" + Ru("раздел №1 (склад)") + "R" +
              Ru("по коду №5") + "R" + Ru("РПУ №1") + "R",
          "05.03.07R11:00:00R" + Ru("Снят") + "R" + Ru("раздел №12") + "RR" + Ru("РПД №7") + "R",
          "15.12.07R12:00:00R" + Ru("Тревога") + "R" + Ru("раздел №3 ") + "R" + Ru("Тревога:") +
              "RGSMR",
          "01.01.08R08:00:00R" + Ru("Включение питания:") + "R" + Ru("пульт") + "R" +
              Ru("Внимание:") + "RR",
          " R!!!R" + Ru("ВОЗМОЖНА") + "R" + Ru("ПОТЕРЯ СОБЫТИЙ") + "R" + Ru("ЗА ПЕРИОД") + "R1-2 " +
              Ru("дн.") + "    !!!R"};
}

TEST(CliFilter, WritesTheSelectionAsAJournalFile) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", SampleJournal());
  struct Case {
    std::vector<std::string> criteria;
    std::vector<int> lines;  // event lines of the journal file, 1-based
  };
  // Numbers are compared whole: zone 1 takes event 1 but not event 2, whose zone is 12. Different
  // criteria join by OR, so attention, GSM and zone 1 together give event 4 by its kind, event 3
  // by its channel and event 1 by its zone. Both ends of a period count, as the single day
  // 01.01.2008 shows, and the space after zone 3 in event 3 does not hide it.
  const Case cases[] = {
      {{"--pult"}, {4}},
      {{"--rpu", "1,3"}, {1}},
      {{"--rpd", "7-7"}, {2}},
      {{"--rpd", "8-3"}, {}},  // normalised to 8 alone
      {{"--gsm"}, {3}},
      {{"--zone", "3,12"}, {2, 3}},
      {{"--period", "01.03.2007-31.12.2007"}, {1, 2, 3}},
      {{"--period", "01.01.2008-01.01.2008"}, {4}},
      {{"--events", "online,alarm"}, {1, 3}},
      {{"--events", "attention", "--gsm", "--zone", "1"}, {1, 3, 4}},
      {{"--events", "fire"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"filter", "j.mes", "-o", "out.mes"};
    args.insert(args.end(), c.criteria.begin(), c.criteria.end());
    // The file of the case before has to go first: an empty selection is recognised by out.mes not
    // being there.
    fs::remove(dir / "out.mes");
    const Result r = Cli(dir.path(), args);
    // A label for failure messages only; --pult and --gsm stand without a value, hence the size
    // check.
    const std::string name = c.criteria[0] + " " + (c.criteria.size() > 1 ? c.criteria[1] : "");
    if (c.lines.empty()) {
      EXPECT_EQ(r.status, 1) << name << r.output;
      EXPECT_TRUE(Says(r, Ru("Нет событий для записи!"))) << name;
      EXPECT_FALSE(fs::exists(dir / "out.mes")) << name;
      continue;
    }
    EXPECT_EQ(r.status, 0) << name << r.output;
    // The count line is made anew from the size of the selection, while the events keep their text
    // and order. For {2, 3} the file must read "2", event 2, event 3.
    Lines expected{Decimal(static_cast<long long>(c.lines.size()))};
    for (int line : c.lines)
      expected.push_back(SampleJournal()[static_cast<std::size_t>(line)]);
    EXPECT_EQ(ReadLines(dir / "out.mes"), expected) << name;
    EXPECT_TRUE(Says(r, Ru("После фильтрации найдено ") + Decimal(c.lines.size()) + Ru(" событий")))
        << name;
  }
}

// Status 1 stands for a run that was understood but had nothing to write or no file to read,
// status 2 for criteria that cannot be accepted at all.
TEST(CliFilter, RefusalsAndBadCriteria) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", SampleJournal());
  Result r = Cli(dir.path(), {"filter", "j.mes", "-o", "out.mes"});  // no criteria
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Says(r, Ru("Нет событий для записи!")));
  // The first element names its type because the loop cannot deduce one from bare braces. A
  // reversed range such as 8-3 is accepted in the test above, but here 0-3, 193-193 and a lone 5
  // are refused, and one unknown word spoils a list that also holds a known one.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--zone", "17"},
                                              {"--rpu", "5"},
                                              {"--rpd", "0-3"},
                                              {"--rpd", "193-193"},
                                              {"--rpd", "5"},
                                              {"--period", "01.01.2005-01.01.2007"},
                                              {"--period", "32.01.2007-01.02.2007"},
                                              {"--period", "1.1.2007-1.2.2007"},
                                              {"--events", "online,party"}}) {
    std::vector<std::string> args = {"filter", "j.mes", "-o", "out.mes"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(Cli(dir.path(), args).status, 2) << bad[0] << " " << bad[1];
  }
  // Checked once after all the runs, since none of them may leave an output file.
  EXPECT_FALSE(fs::exists(dir / "out.mes"));
  // A valid criterion is given, so the missing file is the only thing left to complain about.
  r = Cli(dir.path(), {"filter", "missing.mes", "-o", "out.mes", "--pult"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Says(r, Ru("Файла не существует.")));
}

// ---- sync ----

// A journal image of events with code 3 at 10:00 on the given March days
// (and hours), oldest first, decoded by the tool into `out`.
void DecodeJournal(const fs::path& dir, const std::string& out,
                   const std::vector<std::pair<int, int>>& day_hours) {
  // The events differ only in day and hour, so these two alone tell them apart in the decoded
  // journal. Year 7 comes out as "07": the pair {1, 10} gives a line that starts "01.03.07R10".
  ImageBuilder b;
  b.Count(static_cast<unsigned>(day_hours.size())).Ring(0).Name(2, 8);
  for (std::size_t i = 0; i < day_hours.size(); ++i) {
    b.Event(i, EventSpec{.code = 3,
                         .number = 4,
                         .day = static_cast<unsigned>(day_hours[i].first),
                         .month = 3,
                         .year = 7,
                         .hour = static_cast<unsigned>(day_hours[i].second),
                         .partition = 2});
  }
  // The length is passed explicitly because the image may hold zero bytes, at which a string made
  // from a bare pointer would end.
  const std::string bytes(reinterpret_cast<const char*>(b.Get().data()), kImageSize);
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the tool reads it.
  std::ofstream(dir / "image.bin", std::ios::binary) << bytes;
  const Result r = Cli(dir, {"decode", "image.bin", "-o", out});
  ASSERT_EQ(r.status, 0) << r.output;
}

// Reduces each event to what the cycle below compares. Element 0, the count, is skipped, and
// eleven characters cover the date, the separator and the hour, as in "20.03.07R08".
std::vector<std::string> DateKeys(const Lines& archive) {
  std::vector<std::string> keys;
  for (std::size_t i = 1; i < archive.size(); ++i)
    keys.push_back(IsLostEventsMarker(archive[i]) ? "marker" : archive[i].substr(0, 11));
  return keys;
}

// Each step works on the archive that the step before left behind, so the steps cannot be
// reordered or run alone.
TEST(CliSync, WholeArchiveCycle) {
  test::TempDir dir;
  fs::create_directory(dir / "arch");
  const fs::path archive = dir / "arch" / "Archive_Journex-KUZ.mes";
  DecodeJournal(dir.path(), "arch/first.mes", {{1, 10}, {2, 10}, {3, 10}});

  // A new archive: the next journal overlaps the first one's file.
  DecodeJournal(dir.path(), "j2.mes", {{2, 10}, {3, 10}, {4, 10}, {5, 10}});
  // Days 1 to 3 and days 2 to 5 share days 2 and 3, which must appear once in the result. The
  // archive is written beside first.mes under its fixed name.
  Result r = Cli(dir.path(), {"sync", "j2.mes", "arch/first.mes", "--yes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Says(r, Ru("Синхронизация завершена. Данные записаны в файл Archive_Journex-KUZ.")));
  EXPECT_EQ(DateKeys(ReadLines(archive)),
            (std::vector<std::string>{"01.03.07R10", "02.03.07R10", "03.03.07R10", "04.03.07R10",
                                      "05.03.07R10"}));
  EXPECT_TRUE(fs::exists(dir / "arch" / "Archive_Journex-KUZ.doc"));

  // A later journal grows the archive (the file comes first).
  DecodeJournal(dir.path(), "j3.mes", {{4, 10}, {5, 10}, {6, 10}, {7, 10}});
  r = Cli(dir.path(), {"sync", "j3.mes", "arch/Archive_Journex-KUZ.mes", "--yes"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The first line is the count: days 1 to 5 were there, the journal brings 4 to 7, and seven
  // events remain.
  EXPECT_EQ(ReadLines(archive).front(), "7");

  // The same journal again: nothing new, the archive is not touched.
  const std::string before = ReadFileBytes(archive);
  r = Cli(dir.path(), {"sync", "j3.mes", "arch/Archive_Journex-KUZ.mes", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Says(r, Ru("Архивный файл не обновлен, т.к. все события на вкладке 'Содержимое "
                         "журнала' содержатся в указанном файле.")));
  EXPECT_EQ(ReadFileBytes(archive), before);

  // After a gap, keeping one day: the archive begins with the marker line.
  DecodeJournal(dir.path(), "j4.mes", {{20, 8}, {20, 9}});
  // The archive ends on 7 March and the journal starts on the 20th, so they share no event. One
  // day kept leaves the two events of the 20th under a marker that reads 7-20.
  r = Cli(dir.path(),
          {"sync", "j4.mes", "arch/Archive_Journex-KUZ.mes", "--yes", "--days", "1", "--txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  Lines lines = ReadLines(archive);
  EXPECT_EQ(DateKeys(lines), (std::vector<std::string>{"marker", "20.03.07R08", "20.03.07R09"}));
  EXPECT_EQ(lines[1], Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR7-20 дн.    !!!R"));
  EXPECT_TRUE(fs::exists(dir / "arch" / "Archive_Journex-KUZ.txt"));
  // The sixth line is the row of the marker: its number padded to eight characters, then ten
  // blanks.
  EXPECT_EQ(ReadLines(dir / "arch" / "Archive_Journex-KUZ.txt")[5].substr(0, 18),
            "1)      " + std::string(10, ' '));

  // And the archive that begins with a marker synchronises again.
  DecodeJournal(dir.path(), "j5.mes", {{20, 9}, {21, 10}});
  // The event of the 20th at 9 is the common one, so only the 21st is added and the marker stays
  // in front.
  r = Cli(dir.path(), {"sync", "j5.mes", "arch/Archive_Journex-KUZ.mes", "--yes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(DateKeys(ReadLines(archive)),
            (std::vector<std::string>{"marker", "20.03.07R08", "20.03.07R09", "21.03.07R10"}));

  // Opened as the journal, such an archive is a valid journal too.
  r = Cli(dir.path(), {"sync", "arch/Archive_Journex-KUZ.mes", "arch/first.mes", "--yes"});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(CliSync, QuestionsWithoutATerminalAreAnsweredNo) {
  test::TempDir dir;
  WriteLines(dir / "f.mes", {"1", "01.03.07R10:00:00RERRRR"});
  WriteLines(dir / "j.mes", {"1", "02.03.07R10:00:00RERRRR"});
  // The two files share no event, which raises a question; without --yes and without a terminal it
  // counts as declined, and no archive appears beside f.mes.
  const Result r = Cli(dir.path(), {"sync", "j.mes", "f.mes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Says(r, Ru("Укажите файл, на основе данных которого")));
  EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.mes"));
}

TEST(CliSync, SettingsFileOfTheWorkingDirectory) {
  test::TempDir dir;
  fs::create_directory(dir / "data");
  WriteLines(dir / "Settings.set", {"1", "1"});
  WriteLines(dir / "data" / "f.mes", {"2", "01.03.07R10:00:00RERRRR", "02.03.07R10:00:00RERRRR"});
  WriteLines(dir / "j.mes", {"2", "02.03.07R10:00:00RERRRR", "03.03.07R10:00:00RERRRR"});
  // The settings lie in the working directory and the archive in data, which shows where the tool
  // looks for them. Three days are available, but only 3 March is kept, and the text copy is a
  // .txt.
  Result r = Cli(dir.path(), {"sync", "j.mes", "data/f.mes", "--yes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadLines(dir / "data" / "Archive_Journex-KUZ.mes"),
            (Lines{"1", "03.03.07R10:00:00RERRRR"}));
  EXPECT_TRUE(fs::exists(dir / "data" / "Archive_Journex-KUZ.txt"));

  // A broken settings file is reported and the defaults are used.
  WriteLines(dir / "Settings.set", {"many"});
  // f.mes itself was not changed by the first sync, so the same command now gives all three days,
  // and the text copy is a .doc again.
  r = Cli(dir.path(), {"sync", "j.mes", "data/f.mes", "--yes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Says(r, Ru("Settings.set")));
  EXPECT_EQ(ReadLines(dir / "data" / "Archive_Journex-KUZ.mes").front(), "3");
  EXPECT_TRUE(fs::exists(dir / "data" / "Archive_Journex-KUZ.doc"));
}

TEST(CliSync, RefusalsErrorsAndUsage) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", {"1", "02.03.07R10:00:00RERRRR"});
  WriteLines(dir / "foreign.mes", {"1", "hello world"});
  WriteLines(dir / "count.mes", {"x", "01.03.07R10:00:00RERRRR"});
  Result r = Cli(dir.path(), {"sync", "j.mes", "foreign.mes", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Says(r, Ru("Синхронизация событий невозможна, т.к. указанный файл не соответствует "
                         "программе!")));
  EXPECT_EQ(Cli(dir.path(), {"sync", "j.mes", "count.mes", "--yes"}).status, 3);
  EXPECT_EQ(Cli(dir.path(), {"sync", "j.mes", "missing.mes", "--yes"}).status, 1);
  EXPECT_EQ(Cli(dir.path(), {"sync", "j.mes", "j.mes", "--days", "0"}).status, 2);
  EXPECT_EQ(Cli(dir.path(), {"sync", "j.mes", "j.mes", "--doc", "--txt"}).status, 2);
  EXPECT_FALSE(fs::exists(dir / "Archive_Journex-KUZ.mes"));
}

}  // namespace
}  // namespace journex
