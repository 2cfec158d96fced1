// journex-cli export run as a user would: the whole journal or the events
// the criteria select, as a CSV file; bad names and outcomes.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "files/line_io.hpp"
#include "support/run_program.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using Result = test::ProgramResult;

// The tool runs inside the test's folder, so the cases can use short relative names.
Result Cli(const fs::path& dir, const std::vector<std::string>& args) {
  return test::RunProgram(JOURNEX_CLI, args, dir);
}

// Three lines that strain the export: an area with a semicolon inside, which is also the CSV
// separator; an alarm whose source cell names a detector; and a lost-events marker without a date.
// The marker is included in the count line.
Lines Journal() {
  return {"3",
          "01.03.07R10:00:00R" + Ru("Взят") + "R" + Ru("раздел №1 (склад; двор)") + "R" +
              Ru("по коду №5") + "RR",
          "05.03.07R11:00:00R" + Ru("Тревога") + "R" + Ru("раздел №3") + "R" + Ru("Тревога:") +
              "R" + Ru("РПД №7") + "R",
          " R!!!R" + Ru("ВОЗМОЖНА") + "R" + Ru("ПОТЕРЯ СОБЫТИЙ") + "R" + Ru("ЗА ПЕРИОД") + "R1-2 " +
              Ru("дн.") + "    !!!R"};
}

// The CSV file is UTF-8 with a byte order mark, so this text is not passed through Ru, unlike the
// journal lines, which are in code page 1251.
const std::string kHead =
    "\xEF\xBB\xBF№;Дата;Время;Событие;Область события;Детализация события;Источник события\r\n";

TEST(CliExport, TheJournalOrItsSelectionAsCsv) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", Journal());
  struct Case {
    std::vector<std::string> criteria;
    std::string rows;
  };
  // Years gain their century, and the area with the semicolon is quoted. The marker's cells are
  // joined into the event column without its exclamation marks. Numbering follows the selection,
  // not the journal: the alarm is 2 in the full export and 1 when selected alone. Criteria of
  // different kinds add up: with --zone 1 and --rpd 7-7 the first event matches by its partition,
  // the second by its detector, and both are exported.
  const Case cases[] = {
      {{},
       "1;01.03.2007;10:00:00;Взят;\"раздел №1 (склад; двор)\";по коду №5;\r\n"
       "2;05.03.2007;11:00:00;Тревога;раздел №3;Тревога:;РПД №7\r\n"
       "3;;;ВОЗМОЖНА ПОТЕРЯ СОБЫТИЙ ЗА ПЕРИОД 1-2 дн.;;;\r\n"},
      {{"--events", "alarm"}, "1;05.03.2007;11:00:00;Тревога;раздел №3;Тревога:;РПД №7\r\n"},
      {{"--zone", "1", "--rpd", "7-7"},
       "1;01.03.2007;10:00:00;Взят;\"раздел №1 (склад; двор)\";по коду №5;\r\n"
       "2;05.03.2007;11:00:00;Тревога;раздел №3;Тревога:;РПД №7\r\n"},
  };
  for (const Case& c : cases) {
    // The upper-case extension must be accepted as CSV, and the name is not plain ASCII. All rows
    // write to the same file, so the full comparison below also shows that nothing of an earlier
    // export remains.
    std::vector<std::string> args = {"export", "j.mes", "-o", "Отчёт.CSV"};
    args.insert(args.end(), c.criteria.begin(), c.criteria.end());
    const Result r = Cli(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Экспортировано в "), std::string::npos) << r.output;
    EXPECT_EQ(ReadFileBytes(dir / "Отчёт.CSV"), kHead + c.rows);
  }
}

TEST(CliExport, RefusalsAndBadArguments) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", Journal());
  // The count line says 0 although an event line follows; export goes by the count and reports
  // that there are no events.
  WriteLines(dir / "empty.mes", {"0", "01.03.07R10:00:00RRRRR"});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  // A missing journal is a told outcome with status 1, while an output folder that does not exist
  // is an error report, 3, naming the file.
  const Case cases[] = {
      {{"export", "j.mes", "-o", "out.txt"}, 2, "*.csv"},
      {{"export", "j.mes", "-o", "out.csv", "--zone", "17"}, 2, "--zone: раздел: допустимо от 1 до 16"},
      {{"export", "missing.mes", "-o", "out.csv"}, 1, "Файла не существует."},
      {{"export", "empty.mes", "-o", "out.csv"}, 1, "Нет событий для записи!"},
      {{"export", "j.mes", "-o", "out.csv", "--events", "fire"}, 1, "Нет событий для записи!"},
      {{"export", "j.mes", "-o", "no/such/folder/out.csv"}, 3, "out.csv"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(dir.path(), c.args);
    // Index 3 is the output name, which stands at that place in every row.
    EXPECT_EQ(r.status, c.status) << c.args[3] << ": " << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
  }
  // Checked after the loop, because none of the runs may leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "out.csv"));
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

TEST(CliStats, CountsPerDayPartitionAndKind) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", Journal());
  struct Case {
    std::vector<std::string> options;
    std::string printed;
  };
  const std::string kinds =
      "Тревоги и пожары;Неисправности;Взятия и снятия;Восстановления;Прочие;Всего\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  // Days without events between the first and the last are listed with zeros, here 2 to 4 March.
  // The marker has no date, so it stands in a line of its own and is left out of the total: 2
  // events and 1 undated line. "KIND" shows that the value of --by may be in capitals. Without
  // --csv the result is an aligned text table with neither byte order mark nor CR LF.
  const Case cases[] = {
      {{"--csv"},
       bom + "Дата;" + kinds +
           "01.03.2007;0;0;1;0;0;1\r\n02.03.2007;0;0;0;0;0;0\r\n03.03.2007;0;0;0;0;0;0\r\n"
           "04.03.2007;0;0;0;0;0;0\r\n05.03.2007;1;0;0;0;0;1\r\nВсего;1;0;1;0;0;2\r\n"
           "Без даты;1\r\n"},
      {{"--by", "partition", "--csv"},
       bom + "Область;" + kinds +
           "раздел №1;0;0;1;0;0;1\r\nраздел №3;1;0;0;0;0;1\r\nВсего;1;0;1;0;0;2\r\n"
           "Без даты;1\r\n"},
      {{"--by", "KIND"},
       "Вид событий       Тревоги и пожары  Неисправности  Взятия и снятия  Восстановления  Прочие  "
       "Всего\n"
       "Тревоги и пожары                 1              0                0               0       0      1\n"
       "Неисправности                    0              0                0               0       0      0\n"
       "Взятия и снятия                  0              0                1               0       0      1\n"
       "Восстановления                   0              0                0               0       0      0\n"
       "Прочие                           0              0                0               0       0      0\n"
       "Всего                            1              0                1               0       0      2\n"
       "Без даты (отметки о потере событий и др.): 1\n"
       "Вид событий - по тексту события:\n"
       "  Тревоги и пожары: «Тревога», «Пожар»\n"
       "  Неисправности: «Неисправность», «Неисправность »\n"
       "  Взятия и снятия: «Взят», «Взят #», «Снят», «Взят автоматически»\n"
       "  Восстановления: «Восстановление»\n"
       "  Прочие: «Включение питания:», «Внимание» и любой другой\n"},
  };
  for (const Case& c : cases) {
    // Standard output alone holds the table; the status texts go to
    // standard error.
    std::string command = test::ShellQuote(JOURNEX_CLI) + " stats j.mes";
    // Options go into the shell command unquoted, so a value added to the table must not contain
    // blanks or characters special to the shell.
    for (const std::string& option : c.options)
      command += " " + option;
    // The shell is there for the redirection; it passes on the exit status of the tool, its last
    // command.
    const Result r = test::RunProgram("/bin/sh", {"-c", command + " 2>/dev/null"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, c.printed);
  }
  EXPECT_EQ(Cli(dir.path(), {"stats", "j.mes", "--by", "week"}).status, 2);
  const Result missing = Cli(dir.path(), {"stats", "missing.mes"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("Файла не существует."), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace journex

namespace journex {
namespace {

// What --kinds selects is what stats --by kind counts; --events alarm,fire
// reads the detail texts, as the filter tab's boxes do. The help says
// which texts each name selects.
TEST(CliKinds, ASelectionAgreesWithTheCount) {
  test::TempDir dir;
  // The count covers all seven lines, the marker included, though it is neither counted by stats
  // nor selected by --kinds.
  Lines lines = {"7"};
  for (const char* line : {"01.03.07R09:00:00RТревогаRраздел №1RТревога:RРПД №1R",
                           "01.03.07R09:01:00RТревогаRраздел №1RВскрытие:RРПД №1R",
                           "01.03.07R09:02:00RТревогаRсистемыRВскрытиеRпультR",
                           "01.03.07R09:03:00RПожарRраздел №2RПожар:RРПД №2R",
                           "01.03.07R09:04:00RНеисправность RсистемыRНет сети:RGSMR",
                           " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R",
                           "02.03.07R10:00:00RВзятRраздел №1Rпо коду №5RR"})
    lines.push_back(Ru(line));
  WriteLines(dir / "j.mes", lines);
  const Result count = Cli(dir.path(), {"stats", "j.mes", "--by", "kind", "--csv"});
  ASSERT_EQ(count.status, 0) << count.output;
  // Three events are named "Тревога" and one "Пожар", which makes 4, whatever their details say.
  EXPECT_NE(count.output.find("\r\nТревоги и пожары;4;0;0;0;0;4\r\n"), std::string::npos)
      << count.output;
  // The journal has this event with a trailing blank, and it must still be counted as a fault.
  EXPECT_NE(count.output.find("\r\nНеисправности;0;1;0;0;0;1\r\n"), std::string::npos);
  struct Case {
    std::vector<std::string> selection;
    const char* events;
  };
  // --kinds goes by the event text and finds 4 alarms and fires. --events goes by the detail text,
  // where just one "Тревога:" and one "Пожар:" match, so the two openings fall out and 2 remain.
  // The pair fault and arming adds one event of each.
  const Case cases[] = {
      {{"--kinds", "alarm"}, "4"},
      {{"--kinds", "fault,arming"}, "2"},
      {{"--kinds", "other"}, nullptr},  // the marker line has no date: not counted, not selected
      {{"--events", "alarm,fire"}, "2"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"filter", "j.mes", "-o", "out.mes"};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    const Result r = Cli(dir.path(), args);
    if (c.events == nullptr) {
      EXPECT_EQ(r.status, 1) << r.output;
      // An empty selection ends with status 1; out.mes is not read, since it could still be the
      // result of an earlier row.
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadLines(dir / "out.mes")[0], c.events) << c.selection[1];
  }

  const Result filter_help = Cli(dir.path(), {"filter", "--help"});
  const Result export_help = Cli(dir.path(), {"export", "--help"});
  // Filter and export take the same criteria, so both helps must explain them alike. The name
  // alarm appears twice with different meanings: under --events it stands for a detail text, under
  // --kinds for two event texts.
  for (const Result* help : {&filter_help, &export_help}) {
    EXPECT_NE(help->output.find("  alarm             \"тревога\": детализация «Тревога:»\n"),
              std::string::npos)
        << help->output;
    EXPECT_NE(help->output.find("  online            \"взятие\": событие «Взят», «Взят #», "
                                "«Взят автоматически»\n"),
              std::string::npos);
    EXPECT_NE(help->output.find("  alarm             Тревоги и пожары: «Тревога», «Пожар»\n"),
              std::string::npos);
  }
  const Result stats_help = Cli(dir.path(), {"stats", "--help"});
  // The same explanation is printed below the table of stats --by kind, so a change to the wording
  // affects both places.
  EXPECT_NE(stats_help.output.find("  Взятия и снятия: «Взят», «Взят #», «Снят», «Взят автоматически»"),
            std::string::npos)
      << stats_help.output;
}

}  // namespace
}  // namespace journex
