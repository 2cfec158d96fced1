// journex-cli on a site book on the test server: setting a book up and
// giving its users their roles, a technician's day with the password kept
// only where libpq looks for it, and a connection lost in the middle of a
// sync.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive_generator.hpp"
#include "base/text.hpp"
#include "files/line_io.hpp"
#include "store/book_backends.hpp"
#include "support/child_process.hpp"
#include "support/run_program.hpp"
#include "support/sync_fixture.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::JanuaryDays;
using test::ServerSql;

// The test server's URI with another login and more options.
std::string As(const std::string& location, const std::string& user) {
  // The part between the scheme and the "@" is replaced, so a password standing there goes too:
  // admin@host/db with tech becomes tech@host/db. The location must have both the scheme and the
  // "@".
  const std::size_t scheme = location.find("://") + 3;
  return location.substr(0, scheme) + user + location.substr(location.find('@', scheme));
}

// Gives each test a book of its own on the shared test server and a temporary directory for its
// files.
class ServerCli : public ::testing::Test {
 protected:
  // The place is made here and not in a constructor, because it needs the server. After a skip it
  // stays null, but then the test body does not run either.
  void SetUp() override {
    if (test::TestServer().empty())
      GTEST_SKIP() << test::kNoTestServer;
    place_ = std::make_unique<test::PostgresPlace>();
  }
  test::PostgresPlace& place() { return *place_; }
  fs::path Write(const std::string& name, const std::vector<std::string>& events) {
    WriteLines(dir_ / name, test::FileLines(events));
    return dir_ / name;
  }
  const test::TempDir& dir() const { return dir_; }

 private:
  test::TempDir dir_;
  std::unique_ptr<test::PostgresPlace> place_;
};

// Every file under `root` whose bytes hold `secret`.
std::vector<std::string> FilesHolding(const fs::path& root, const std::string& secret) {
  // The search looks at the raw bytes of regular files at any depth, so it does not depend on
  // their format.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && test::FileText(entry.path()).find(secret) != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

// An administrator sets up the book and the role, then the technician works under a separate login
// whose password is followed through the output, the files and the database.
TEST_F(ServerCli, ABookIsSetUpItsUsersWorkAndNoPasswordIsEverWrittenDown) {
  const std::string book = place().Location();
  const test::ProgramResult init = test::RunProgram(JOURNEX_CLI, {"db", "init", book});
  ASSERT_EQ(init.status, 0) << init.output;
  EXPECT_NE(init.output.find("journex_technician"), std::string::npos) << init.output;
  // Only a server book can be initialised: a file path is refused, and no file is made for it.
  EXPECT_EQ(test::RunProgram(JOURNEX_CLI, {"db", "init", (dir() / "sites.db").string()}).status,
            3);
  EXPECT_FALSE(fs::exists(dir() / "sites.db"));

  // Roles belong to the whole PostgreSQL server and not to one database, so a fixed name could
  // clash with another run.
  const std::string user = test::UniqueServerName("journex_tech_");
  // A unique password means that a match in the searches below can only come from this run.
  const std::string secret = "Pw-" + test::UniqueServerName("s");
  ASSERT_EQ(ServerSql("CREATE ROLE " + user + " LOGIN PASSWORD '" + secret + "'"), "");
  // A role that the program does not know is a usage error, told apart from a refusal by the
  // server.
  EXPECT_EQ(test::RunProgram(JOURNEX_CLI, {"db", "grant", user, "boss", "--db", book}).status, 2);
  ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"db", "grant", user, "technician", "--db", book}).status,
            0);

  // A technician's day, the password given as libpq documents (PGPASSWORD),
  // the program's own folders and settings in a home of its own.
  const fs::path home = dir() / "home";
  fs::create_directories(home / "work");
  // These become arguments of the env program, which sets the variables and then starts the tool.
  // PGPASSFILE names a file that is not created, so PGPASSWORD is the only source of the password.
  // The wrong password below replaces element 5, so the order matters.
  const std::vector<std::string> env = {
      "env", "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(), "PGPASSFILE=" + (home / "none").string(),
      "PGPASSWORD=" + secret, "JOURNEX_DB=" + As(book, user)};
  // Both insertions go to the front, so the variables, put in last, come before the tool's path:
  // env, the assignments, the tool, its arguments. The first element is then the program to run.
  // The working directory decides where the export to "." lands.
  const auto as_technician = [&](std::vector<std::string> args) {
    args.insert(args.begin(), JOURNEX_CLI);
    args.insert(args.begin(), env.begin(), env.end());
    return test::RunProgram(args[0], {args.begin() + 1, args.end()}, home / "work");
  };
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  const fs::path next = Write("next.mes", JanuaryDays(4, 9));
  struct Step {
    std::vector<std::string> args;
    int status;
    const char* shown;
  };
  // The steps build on one another. The second sync overlaps the first on days 4 and 5. A
  // technician may add, sync and export, but not rename or remove, and the last step finds the
  // site under its old name with both reads, so the two refusals changed nothing.
  const Step steps[] = {
      {{"site", "add", "Склад №1"}, 0, ""},
      {{"sync", first.string(), "--site", "Склад №1"}, 0, "начата с этого журнала"},
      {{"sync", next.string(), "--site", "Склад №1", "--yes"}, 0, "Синхронизация завершена"},
      {{"site", "export", "Склад №1", "-o", "."}, 0, ""},
      {{"history", "-o", "all.csv"}, 0, ""},
      {{"site", "rename", "Склад №1", "Юг"}, 3, "нет прав на это действие"},
      {{"site", "remove", "Склад №1", "--yes"}, 3, "нет прав на это действие"},
      {{"site", "show", "Склад №1"}, 0, "Считанных журналов: 2"},
  };
  for (const Step& step : steps) {
    const test::ProgramResult r = as_technician(step.args);
    EXPECT_EQ(r.status, step.status) << step.args[0] << " " << step.args[1] << ": " << r.output;
    EXPECT_NE(r.output.find(step.shown), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(secret), std::string::npos) << r.output;
  }
  EXPECT_TRUE(fs::exists(home / "work" / "Archive_Journex-KUZ.mes"));
  // Wrong: refused, and the message does not repeat it.
  std::vector<std::string> wrong = env;
  // The wrong password contains the right one, so the search for the secret also catches a message
  // that repeats the wrong one.
  wrong[5] = "PGPASSWORD=" + secret + "x";
  wrong.insert(wrong.end(), {JOURNEX_CLI, "site", "list"});
  const test::ProgramResult refused =
      test::RunProgram(wrong[0], {wrong.begin() + 1, wrong.end()});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.output.find(secret), std::string::npos) << refused.output;

  EXPECT_EQ(FilesHolding(home, secret), std::vector<std::string>{});
  // The home directory lies inside this one, so this search covers it again together with the
  // journals written beside it.
  EXPECT_EQ(FilesHolding(dir().path(), secret), std::vector<std::string>{});
  // Nor does the book on the server.
  EXPECT_EQ(ServerSql("SELECT count(*) FROM reads r WHERE strpos(r::text, '" + secret +
                          "') > 0 OR strpos(encode(journal, 'escape'), '" + secret + "') > 0",
                      book),
            "0");
  // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so those go
  // before the role itself. Roles are not part of any database and would outlive the book.
  ServerSql("DROP OWNED BY " + user);
  ServerSql("DROP ROLE " + user);
}

TEST_F(ServerCli, AConnectionLostDuringASyncLeavesTheSiteAsBeforeAndSaysWhy) {
  journalgen::ArchiveShape shape;
  // The history must be long enough for its writing to be noticed and interrupted from outside.
  shape.events = 60000;
  const fs::path archive = dir() / "archive.mes";
  journalgen::WriteArchiveFile(shape, archive);
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  int lost = 0;
  for (int round = 0; round < 4; ++round) {
    // Each round has a book of its own, so a round that was interrupted cannot influence the next.
    test::PostgresPlace place;
    // The session is found by its application name; a name unique to the round keeps other
    // sessions on the same server from being ended.
    const std::string name = test::UniqueServerName("journex_sync_");
    const std::string book = test::WithOption(place.Location(), "application_name=" + name);
    ASSERT_EQ(test::RunProgram(JOURNEX_CLI, {"site", "add", "S", "--db", book}).status, 0);
    // This sync makes the state that must survive: one read and the five events of days 1 to 5.
    ASSERT_EQ(
        test::RunProgram(JOURNEX_CLI, {"sync", first.string(), "--site", "S", "--db", book}).status,
        0);
    const fs::path said = dir() / "import.txt";
    test::Process import({JOURNEX_CLI, "site", "import", "S", archive.string(), "--db", book,
                          "--yes"},
                         said);
    // The server ends the program's session while the history is written.
    std::string ended;
    // Waits in steps of a millisecond until the session is seen in a COPY. The server answers "t"
    // once it has signalled the session, and gives no row before the COPY starts or when the
    // session is gone. The polling query itself begins with SELECT and has another application
    // name, so it does not match.
    for (int wait = 0; wait < 2000 && ended != "t"; ++wait) {
      ended = ServerSql(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
          name + "' AND query LIKE 'COPY%'");
      if (ended != "t")
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waited for in either case, so the program has ended before the round's book goes away.
    const int status = import.Wait();
    if (ended != "t")
      continue;  // it was done before it could be ended
    ++lost;
    EXPECT_EQ(status, 3) << test::FileText(said);
    EXPECT_NE(test::FileText(said).find("связь с сервером прервана"), std::string::npos)
        << test::FileText(said);
    const auto opened = place.Open();
    const SiteId site = opened->FindSite("S")->id;
    // Neither the read nor a part of the history of the import may be there.
    EXPECT_EQ(opened->Reads(site).size(), 1u);
    EXPECT_EQ(opened->Span(site).count, 5);
  }
  // If no round was interrupted in time, the checks above never ran and the test would prove
  // nothing.
  EXPECT_GT(lost, 0);
}

// A server of the test's own (scripts/pg-test-server.sh, as the test
// command starts its one), which the test may crash and start again.
class OwnServer {
 public:
  // The template is a writable array because mkdtemp puts the final name into it. The directory is
  // new, so env and pgpass exist only once the script has started the server; both are read after
  // that.
  OwnServer() {
    char name[] = "/tmp/journex-crash-XXXXXX";
    dir_ = ::mkdtemp(name);
    ::chmod(dir_.c_str(), 0755);  // the server runs as another user
    started_ = Script("start") == 0;
    const std::string env = test::FileText(dir_ / "env");
    const std::string pass = test::FileText(dir_ / "pgpass");
    // 16 is the length of "JOURNEX_TEST_PG=", so the value starts right behind the equals sign and
    // runs to the end of its line.
    const std::size_t uri = env.find("JOURNEX_TEST_PG=") + 16;
    uri_ = env.substr(uri, env.find('\n', uri) - uri);
    // The password is the last colon-separated field of a password file line; the line end after
    // it is cut off next, or it would become part of the password.
    password_ = pass.substr(pass.rfind(':') + 1);
    password_.erase(password_.find_last_not_of("\r\n") + 1);
  }
  // Runs when a test fails half way too, so the server does not stay behind.
  ~OwnServer() { Script("stop"); }
  bool Started() const { return started_; }
  // The result is that of std::system, of which the callers only use that zero means success. The
  // script's own output is thrown away.
  int Script(const std::string& action) const {
    return std::system((std::string(PG_TEST_SERVER) + " " + action + " " + dir_.string() +
                        " >/dev/null 2>&1")
                           .c_str());
  }
  // The location with the password in it, for the test's own connections;
  // and the password file that journex-cli is given.
  std::string Location() const { return test::WithOption(uri_, "password=" + password_); }
  std::string Uri() const { return uri_; }
  std::string PasswordFile() const { return (dir_ / "pgpass").string(); }

 private:
  fs::path dir_;
  bool started_ = false;
  std::string uri_;
  std::string password_;
};

TEST_F(ServerCli, AServerCrashedDuringASyncLeavesTheSiteAsBeforeAndTheCommandSaysWhy) {
  OwnServer server;
  ASSERT_TRUE(server.Started());
  journalgen::ArchiveShape shape;
  // More events than in the test above, because the crash script needs time of its own after the
  // COPY was seen, and the COPY must still be running then.
  shape.events = 200000;
  const fs::path archive = dir() / "archive.mes";
  journalgen::WriteArchiveFile(shape, archive);
  const fs::path first = Write("first.mes", JanuaryDays(1, 5));
  const std::string name = test::UniqueServerName("journex_crash_");
  const std::string book = test::WithOption(server.Uri(), "application_name=" + name);
  // The location carries no password here, so the tool has to take it from the password file,
  // which env sets for each call. This helper waits for the command to end, so the import below is
  // started as a separate process instead.
  const auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"PGPASSFILE=" + server.PasswordFile(), JOURNEX_CLI});
    return test::RunProgram("env", args);
  };
  ASSERT_EQ(cli({"site", "add", "S", "--db", book}).status, 0);
  ASSERT_EQ(cli({"sync", first.string(), "--site", "S", "--db", book}).status, 0);

  const fs::path said = dir() / "import.txt";
  test::Process import({"env", "PGPASSFILE=" + server.PasswordFile(), JOURNEX_CLI, "site",
                        "import", "S", archive.string(), "--db", book, "--yes"},
                       said);
  // The server goes down while the history is being written.
  std::string writing;
  for (int wait = 0; wait < 3000 && writing != "1"; ++wait) {
    // Only watches and ends nothing, unlike the test above. The location is given because the
    // query must go to this server and not to the shared one.
    writing = ServerSql("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + name +
                            "' AND query LIKE 'COPY%'",
                        server.Location());
    if (writing != "1")
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Without a COPY in progress the crash would interrupt nothing, so the test stops here.
  ASSERT_EQ(writing, "1") << test::FileText(said);
  ASSERT_EQ(server.Script("crash"), 0);
  EXPECT_EQ(import.Wait(), 3) << test::FileText(said);
  EXPECT_NE(test::FileText(said).find("связь с сервером прервана, изменение не сохранено"),
            std::string::npos)
      << test::FileText(said);

  // Started again (recovering from its WAL): the site as it was.
  ASSERT_EQ(server.Script("restart"), 0);
  // The first sync was committed and must be recovered, while the unfinished import must leave no
  // trace.
  const auto opened = OpenPostgresBook(server.Location());
  const SiteId site = opened->FindSite("S")->id;
  EXPECT_EQ(opened->Reads(site).size(), 1u);
  EXPECT_EQ(opened->Span(site).count, 5);
  // Counts the rows of the table itself, besides asking the book for its span.
  EXPECT_EQ(ServerSql("SELECT count(*) FROM history", server.Location()), "5");
}

}  // namespace
}  // namespace journex
