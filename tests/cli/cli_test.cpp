// The command-line tool run as a user would: arguments, exit status, files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <utility>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/report.hpp"
#include "journal/decoder.hpp"
#include "base/version.hpp"
#include "support/run_program.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::ImageBuilder;

using Result = test::ProgramResult;

// No working directory is given, so the tests pass full paths for their files.
Result Cli(const std::vector<std::string>& args) {
  return test::RunProgram(JOURNEX_CLI, args);
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the tool is started. Binary mode keeps line ends and zero bytes as they are.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A smaller size cuts off the tail of the image, as if reception had stopped early. It must not
// exceed the size of the image, because the bytes are copied without a check.
std::string ImageBytes(const JournalImage& image, std::size_t size = kImageSize) {
  return std::string(reinterpret_cast<const char*>(image.data()), size);
}

// The slots are deliberately not in time order: slot 0 holds 2 March 11:00, slots 1 and 2 hold 1
// March 9:00 and 10:00. Listing them from slot 0 would put the latest event first, which the
// decode test would notice.
JournalImage ThreeEventImage() {
  ImageBuilder b;
  b.Count(3).Ring(1).Name(2, 8);
  b.Event(0, {.code = 3, .number = 4, .day = 2, .month = 3, .year = 7, .hour = 11, .partition = 2});
  b.Event(1, {.code = 16, .number = 5, .day = 1, .month = 3, .year = 7, .hour = 9, .partition = 2});
  b.Event(2, {.code = 20, .day = 1, .month = 3, .year = 7, .hour = 10});
  return b.Get();
}

TEST(Programs, VersionIsTheProjectsOne) {
  // A version such as 1.0.0: configured, not left as a placeholder.
  EXPECT_TRUE(std::regex_match(std::string(kVersion), std::regex(R"(\d+\.\d+\.\d+)"))) << kVersion;
  // Deduction turns string literals of different lengths into const char*, so both pairs have the
  // one type that the braced list needs. The whole output is compared, so nothing may be printed
  // besides the name and version.
  for (const auto& [program, name] :
       {std::pair{JOURNEX_CLI, "journex-cli"}, std::pair{O340_SIM, "o340-sim"}}) {
    const Result r = test::RunProgram(program, {"--version"});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.output, std::string(name) + " " + std::string(kVersion) + "\n");
  }
}

// The program sets up only the command named first; help without a
// command still lists every command, and a name that is none is a usage
// error.
TEST(CliCommands, HelpListsEveryCommandAndEachCommandHasItsOwn) {
  const Result help = Cli({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"decode", "report", "filter", "sync", "export", "stats"})
    EXPECT_NE(help.output.find(command), std::string::npos) << command;
  const Result filter_help = Cli({"filter", "--help"});
  EXPECT_EQ(filter_help.status, 0);
  EXPECT_NE(filter_help.output.find("--events"), std::string::npos) << filter_help.output;
  // --days is an option of sync; finding it here would mean that the help of one command shows
  // another's options.
  EXPECT_EQ(filter_help.output.find("--days"), std::string::npos) << filter_help.output;
  const Result wrong = Cli({"filtre", "x.mes"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.output.find("--help"), std::string::npos) << wrong.output;
}

TEST(CliDecode, WritesTheDecodedTableAsAJournalFile) {
  test::TempDir dir;
  WriteBytes(dir / "image.bin", ImageBytes(ThreeEventImage(), 600));  // shorter: the rest reads 0
  const Result r = Cli({"decode", (dir / "image.bin").string(), "-o", (dir / "out.mes").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  // The expected table is decoded here from the full image, while the tool gets its first 600
  // bytes. Equal files therefore also show that the bytes cut off are taken as zeros.
  JournalTable expected = MakeStartupJournalTable();
  ClearJournalTable(expected);
  DecodeJournal(ThreeEventImage(), expected);
  EXPECT_EQ(ReadFileBytes(dir / "out.mes"), test::JournalFileText(expected));
  EXPECT_EQ(ReadLines(dir / "out.mes")[1].substr(0, 18), "01.03.07R09:00:00R");
}

// The exit status sorts the outcomes: 0 for done, 1 for an outcome the user is told about, 2 for
// wrong usage and 3 for an error report.
TEST(CliDecode, OutcomesAndBadInput) {
  test::TempDir dir;
  const std::string out = (dir / "out.mes").string();

  WriteBytes(dir / "empty.bin", "");
  Result r = Cli({"decode", (dir / "empty.bin").string(), "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Нет событий для записи!"), std::string::npos);
  // This has to be checked before the next run, which writes to the same name.
  EXPECT_FALSE(fs::exists(out));

  ImageBuilder truncated;
  truncated.Count(5).Event(0, {});  // slots 1 to 4 were never received: all zero
  WriteBytes(dir / "cut.bin", ImageBytes(truncated.Get(), 600));
  r = Cli({"decode", (dir / "cut.bin").string(), "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("нестандартный вид"), std::string::npos);
  // Status 1 does not mean that nothing was written here: the table is saved with all 5 events
  // counted, and the message warns about those that do not look standard.
  EXPECT_EQ(ReadLines(out)[0], "5");

  // An image that is too long is answered as wrong usage, unlike a missing file or a folder, which
  // end as error reports.
  WriteBytes(dir / "long.bin", std::string(16001, '\0'));
  r = Cli({"decode", (dir / "long.bin").string(), "-o", out});
  EXPECT_EQ(r.status, 2);

  r = Cli({"decode", (dir / "missing.bin").string(), "-o", out});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("missing.bin"), std::string::npos);

  r = Cli({"decode", dir.path().string(), "-o", out});  // a folder is no image
  EXPECT_EQ(r.status, 3);

  EXPECT_EQ(Cli({"decode"}).status, 2);
  // Asking for help wins over the missing image argument, which by itself gives status 2.
  EXPECT_EQ(Cli({"decode", "--help"}).status, 0);
}

TEST(CliReport, WritesTheSaveAllOrSaveSelectedReport) {
  test::TempDir dir;
  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  DecodeJournal(ThreeEventImage(), table);
  WriteJournalFile(dir / "j.mes", table);

  Result r = Cli({"report", (dir / "j.mes").string(), "-o", (dir / "r.doc").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  // The report text depends on the path it is written to, so the expected text must be made with
  // the very path passed to -o.
  EXPECT_EQ(ReadFileBytes(dir / "r.doc"),
            test::ReportText(table, SaveAllReportStyle(), PathText(dir / "r.doc")));

  r = Cli({"report", (dir / "j.mes").string(), "-o", (dir / "s.txt").string(), "--selected"});
  EXPECT_EQ(r.status, 0) << r.output;
  // Both reports come from the same journal, so the header line, fourth in the file, is what shows
  // that --selected switched the style.
  EXPECT_EQ(ReadLines(dir / "s.txt")[3], SaveSelectedReportStyle().header_line);
}

// Five runs share one output name and none may create it, so a single check after the last of them
// covers them all.
TEST(CliReport, RefusalsAndErrorsWriteNothing) {
  test::TempDir dir;
  const std::string out = (dir / "r.doc").string();
  WriteLines(dir / "foreign.mes", {"hello", "hello world"});
  Result r = Cli({"report", (dir / "foreign.mes").string(), "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Выбранный файл не соответствует программе!"), std::string::npos);

  WriteLines(dir / "empty.mes", {"1", "RRRRRRRRR"});  // an empty date cell
  r = Cli({"report", (dir / "empty.mes").string(), "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Нет событий для записи!"), std::string::npos);

  // Save selected refuses the empty-result marker of a search.
  WriteLines(dir / "marker.mes", {"1", JournalHeader()[kDateColumn] + "RRRRRR"});
  r = Cli({"report", (dir / "marker.mes").string(), "-o", out, "--selected"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Нет событий для записи!"), std::string::npos);
  // The second line is a proper event, so the file is recognised as a journal and the bad count
  // ends as an error report, 3, and not as the foreign-file refusal, 1.
  WriteLines(dir / "count.mes", {"x", "14.12.07R09:30:15RRRRR"});
  r = Cli({"report", (dir / "count.mes").string(), "-o", out});
  EXPECT_EQ(r.status, 3);
  WriteLines(dir / "short.mes", {"1"});
  EXPECT_EQ(Cli({"report", (dir / "short.mes").string(), "-o", out}).status, 3);
  EXPECT_FALSE(fs::exists(out));

  WriteLines(dir / "j.mes", {"1", "14.12.07R09:30:15RRRRR"});
  // The output names the input itself. This has to be refused before anything is opened for
  // writing, or the journal would be lost; the next line checks that its count line is still
  // there.
  EXPECT_EQ(Cli({"report", (dir / "j.mes").string(), "-o", (dir / "j.mes").string()}).status, 2);
  EXPECT_EQ(ReadLines(dir / "j.mes")[0], "1");
}

}  // namespace
}  // namespace journex

namespace journex {
namespace {

// Every usage error speaks Russian, the parser's own included, names the
// option as it is written and says which help to read; nothing is
// written.
TEST(CliUsage, EveryUsageErrorInRussian) {
  test::TempDir dir;
  WriteLines(dir / "j.mes", {"1", "01.03.07R10:00:00RВзятRраздел №1Rпо коду №1RR"});
  const std::string j = (dir / "j.mes").string();
  const std::string out = (dir / "out.mes").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line, after "Ошибка: "
    std::string help;     // the command whose help is named
  };
  // Rows differ in what is wrong with a value: "5" for --rpd lacks the form FROM-TO, while "1-500"
  // has the form but exceeds 192. In "alarm,fir" the first name is valid, so the message must pick
  // out the second. The last row would overwrite the journal, which is why its bytes are compared
  // after the loop.
  const Case cases[] = {
      {{}, "не задана команда", ""},
      {{"filtre", "x.mes"}, "неизвестная команда \"filtre\"", ""},
      {{"--frobnicate"}, "неизвестный параметр --frobnicate", ""},
      {{"decode"}, "не задан обязательный аргумент image", " decode"},
      {{"filter", j}, "не задан обязательный аргумент --output", " filter"},
      {{"filter", j, "-o", out, "--rpu"}, "--rpu: не задано значение", " filter"},
      {{"filter", j, "-o", out, "x", "y"}, "лишние аргументы: x y", " filter"},
      {{"filter", j, "-o", out, "--zone", "17"}, "--zone: раздел: допустимо от 1 до 16, а задано 17",
       " filter"},
      {{"filter", j, "-o", out, "--zone", "x"}, "--zone: \"x\" - не число", " filter"},
      {{"filter", j, "-o", out, "--rpu", "5"}, "--rpu: номер РПУ: допустимо от 1 до 4, а задано 5",
       " filter"},
      {{"filter", j, "-o", out, "--rpd", "5"}, "--rpd записывается как ОТ-ДО, например 5-20",
       " filter"},
      {{"filter", j, "-o", out, "--rpd", "1-500"},
       "--rpd: номер РПД: допустимо от 1 до 192, а задано 500", " filter"},
      {{"filter", j, "-o", out, "--period", "1.3.2007"},
       "--period записывается как ДД.ММ.ГГГГ-ДД.ММ.ГГГГ", " filter"},
      {{"filter", j, "-o", out, "--period", "01.03.2005-31.03.2007"},
       "год: допустимо от 2006 до 2099, а задано 2005", " filter"},
      {{"filter", j, "-o", out, "--events", "alarm,fir"},
       "--events: неизвестный вид события \"fir\" (список видов: --help)", " filter"},
      {{"filter", j, "-o", out, "--kinds", "alarms"},
       "--kinds: неизвестный вид \"alarms\" (список видов: --help)", " filter"},
      {{"stats", j, "--by", "week"},
       "--by: недопустимое значение \"week\", нужно одно из: day, kind, partition", " stats"},
      {{"sync", j, j, "--days", "0"}, "--days: допустимо от 1 до 366, а задано 0", " sync"},
      {{"sync", j, j, "--days", "abc"}, "--days: \"abc\" - не число", " sync"},
      {{"sync", j, j, "--doc", "--txt"}, "--doc и --txt нельзя задавать вместе", " sync"},
      {{"read", "--port", "x", "--speed", "9600", "-o", out},
       "--speed: недопустимое значение \"9600\", нужно одно из: 1200, 4800", " read"},
      {{"export", j, "-o", (dir / "out.txt").string()},
       "-o: файл должен быть CSV (*.csv) или отчетом PDF (*.pdf), а не \"" +
           (dir / "out.txt").string() + "\"",
       " export"},
      {{"report", j, "-o", j}, "отчет записался бы на место файла журнала: задайте в -o другое имя",
       " report"},
  };
  const std::string before = ReadFileBytes(dir / "j.mes");
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args)
      what += a + " ";
    // The trace adds the arguments to a failure message, since the rows have no names.
    SCOPED_TRACE(what);
    const Result r = Cli(c.args);
    EXPECT_EQ(r.status, 2);
    // The whole output is compared, so a further line from the parser would fail. The help field
    // brings its own leading blank: " decode" gives "journex-cli decode --help", an empty one
    // "journex-cli --help".
    EXPECT_EQ(r.output,
              "Ошибка: " + c.message + "\nПодробнее: journex-cli" + c.help + " --help\n");
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(ReadFileBytes(dir / "j.mes"), before);
}

// The help is Russian too, and a file that is no journal is told once.
TEST(CliUsage, HelpAndAFileThatIsNoJournal) {
  const Result help = Cli({"stats", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Вызов: journex-cli stats [ПАРАМЕТРЫ] [journal]"), std::string::npos)
      << help.output;
  EXPECT_NE(help.output.find("  -h,--help                   Показать эту справку и выйти"),
            std::string::npos)
      << help.output;
  // An English heading here would mean that part of the parser's own help text was left
  // untranslated.
  EXPECT_EQ(help.output.find("Options"), std::string::npos) << help.output;

  test::TempDir dir;
  WriteLines(dir / "notes.mes", {"заметки на полях", "и еще строка без разделителей"});
  const Result rejected = Cli({"export", (dir / "notes.mes").string(), "-o",
                               (dir / "out.csv").string()});
  EXPECT_EQ(rejected.status, 1);
  // Equality, not a search, is what shows that the message is printed once.
  EXPECT_EQ(rejected.output, "Выбранный файл не соответствует программе!\n");

  // A journal image where a journal file belongs: the program's message,
  // then which command reads it.
  const std::string hint =
      "Похоже, это образ журнала, принятый с пульта: файл журнала из него делает команда "
      "\"journex-cli decode\".\n";
  // The line break near the start gives the image a second line when it is read as text, and the
  // zeros make that line long. A file of a single line would end as an error report instead of
  // being told as foreign.
  WriteBytes(dir / "image.bin",
             std::string("\x05\x01\r\n\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c", 14) +
                 std::string(600, '\0'));
  // Sync needs a valid journal as its first argument, so that the refusal concerns the image given
  // as the second.
  WriteLines(dir / "j.mes", {"1", "01.03.07R10:00:00RВзятRраздел №1Rпо коду №1RR"});
  const Result opened = Cli({"export", (dir / "image.bin").string(), "-o",
                             (dir / "out.csv").string()});
  EXPECT_EQ(opened.status, 1);
  EXPECT_EQ(opened.output, "Выбранный файл не соответствует программе!\n" + hint);
  const Result synchronised =
      Cli({"sync", (dir / "j.mes").string(), (dir / "image.bin").string(), "--yes"});
  EXPECT_EQ(synchronised.status, 1);
  // Sync may print other text before its refusal, so the message is searched for, together with
  // the hint that must follow it directly.
  EXPECT_NE(synchronised.output.find("указанный файл не соответствует программе!\n" + hint),
            std::string::npos)
      << synchronised.output;
}

}  // namespace
}  // namespace journex
