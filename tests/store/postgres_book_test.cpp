// The server book's own parts: who may do what once `db init` has set the
// book up, schemas it refuses, and how a password reaches the server.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/error.hpp"
#include "base/text.hpp"
#include "book_backends.hpp"
#include "filter/filter_criteria.hpp"

namespace journex {
namespace {

using test::ServerSql;
using test::TestServer;

// The test server's URI with another login (and its password, as libpq's
// URI takes it; the program itself never writes one anywhere).
std::string As(const std::string& location, const std::string& user, const std::string& password) {
  // Skips the scheme, so that the search for "@" starts at the login. The location must hold both
  // "://" and "@"; without the "@", substr throws std::out_of_range.
  const std::size_t scheme = location.find("://") + 3;
  const std::size_t at = location.find('@', scheme);
  std::string uri = location.substr(0, scheme) + user + location.substr(at);
  // An empty password adds no item at all, which the password test uses to make the server ask for
  // one. The password goes in unescaped, so it must hold no character that a URI treats specially.
  return password.empty() ? uri : test::WithOption(uri, "password=" + password);
}

// A login of the test server for one test, dropped afterwards.
class Login {
 public:
  // The name goes into SQL without quotes. The prefixes used here are lower-case letters and
  // underscores, so PostgreSQL's folding of names to lower case leaves it unchanged, and a URI can
  // hold it as it is.
  explicit Login(const char* prefix)
      : name_(test::UniqueServerName(prefix)), password_(test::UniqueServerName("pw")) {
    // EXPECT and not ASSERT, since googletest's fatal checks return from the function and cannot
    // be used in a constructor.
    EXPECT_EQ(ServerSql("CREATE ROLE " + name_ + " LOGIN PASSWORD '" + password_ + "'"), "");
  }
  ~Login() {
    // PostgreSQL does not drop a role that still holds privileges or owns objects, so these have
    // to go first. A Login is a local of the test body and is therefore destroyed before the
    // fixture drops the schema.
    ServerSql("DROP OWNED BY " + name_);
    ServerSql("DROP ROLE " + name_);
  }
  const std::string& Name() const { return name_; }
  const std::string& Password() const { return password_; }

 private:
  std::string name_;
  std::string password_;
};

// Gives each test a schema of its own on the test server, and skips the test where there is no
// server. The schema starts without a book: a test makes one by InitServerBook or by opening the
// place as the superuser.
class ServerBook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServer().empty())
      GTEST_SKIP() << test::kNoTestServer;
    // Made here and not in a constructor, because making the schema needs the server. GTEST_SKIP
    // returns from SetUp and keeps the test body from running, so no body meets a null place_.
    place_ = std::make_unique<test::PostgresPlace>();
  }
  test::PostgresPlace& place() { return *place_; }
  std::string Location(const Login& login) const {
    return As(place_->Location(), login.Name(), login.Password());
  }
  // SQL as `login` in the test's book; "" or the first value, or "ERROR ...".
  std::string SqlAs(const Login& login, const std::string& sql) {
    // Connects anew for each call, so nothing carries over from the session of an earlier one.
    return ServerSql(sql, Location(login));
  }

 private:
  std::unique_ptr<test::PostgresPlace> place_;
};

// ServerSql puts the same prefix before a failed connection and a failed statement, so a true
// answer does not tell the two apart.
bool Refused(const std::string& answer) {
  return answer.rfind("ERROR", 0) == 0;
}

TEST_F(ServerBook, TechniciansAddAndSynchroniseButNeverChangeOrDeleteARead) {
  InitServerBook(place().Location());
  InitServerBook(place().Location());  // again: changes nothing
  const Login technician("journex_tech_");
  const Login admin("journex_admin_");
  GrantBookRole(place().Location(), technician.Name(), BookRole::kTechnician);
  GrantBookRole(place().Location(), admin.Name(), BookRole::kAdmin);

  const auto as_technician = OpenPostgresBook(Location(technician));
  const SiteId site = as_technician->AddSite(test::Named("Склад"));
  NewRead read;
  read.journal = "1\r\nline\r\n";
  const std::vector<std::string> lines{"a", "b"};
  const HistoryChange change = test::LinesChange(lines);
  // The number is the history revision the write builds on: 0 for a site with nothing stored, 1
  // once this first store has gone through. Both stores are fatal checks, as the counts further
  // down rest on them.
  ASSERT_TRUE(as_technician->Store(site, 0, &read, change));
  ASSERT_TRUE(as_technician->Store(site, 1, &read, change));  // a history replaced

  // A read, tried as SQL by a technician and by an administrator.
  for (const Login* login : {&technician, &admin}) {
    // Plain SQL goes round the program, so it is the server's own rights that have to refuse
    // these, for the administrator as well. DELETE FROM history must succeed, which also shows
    // that the login can connect at all.
    for (const char* sql : {"UPDATE reads SET journal = '\\x00'::bytea",
                            "UPDATE reads SET user_name = 'x'", "DELETE FROM reads",
                            "TRUNCATE reads", "DELETE FROM history"}) {
      const std::string answer = SqlAs(*login, sql);
      if (std::string(sql) == "DELETE FROM history")
        EXPECT_FALSE(Refused(answer)) << answer;  // a history can always be rebuilt
      else
        EXPECT_TRUE(Refused(answer)) << login->Name() << ": " << sql;
    }
  }
  // Two stores gave two reads, and deleting the history in the loop above must not have touched
  // them.
  EXPECT_EQ(as_technician->Reads(site).size(), 2u);
  EXPECT_EQ(as_technician->Reads(site)[0].journal, read.journal);

  // Renaming and removing are an administrator's.
  EXPECT_THROW(as_technician->RenameSite(site, "Юг"), ErrorReport);
  EXPECT_THROW(as_technician->RemoveSite(site), ErrorReport);
  // Called again to look at the text, as EXPECT_THROW checks only the type. The connection has to
  // stay usable after the refusals before it.
  try {
    as_technician->RemoveSite(site);
  } catch (const ErrorReport& error) {
    EXPECT_NE(error.Text().find(Ru("нет прав на это действие")), std::string::npos)
        << ToUtf8(error.Text());
  }
  EXPECT_TRUE(as_technician->FindSite("Склад"));
  const auto as_admin = OpenPostgresBook(Location(admin));
  as_admin->RenameSite(site, "Юг");
  as_admin->RemoveSite(site);
  EXPECT_FALSE(as_technician->FindSite("Юг"));
  // The reads go with their site when an administrator removes it, though the same login was
  // refused DELETE FROM reads above.
  EXPECT_TRUE(as_technician->Reads(site).empty());

  // A technician made an administrator, and back.
  GrantBookRole(place().Location(), technician.Name(), BookRole::kAdmin);
  // The technician's connection is still the one opened at the start. PostgreSQL checks privileges
  // as statements run, so the new role, and its loss below, take effect without connecting again.
  const SiteId again = as_technician->AddSite(test::Named("Север"));
  as_technician->RenameSite(again, "Восток");
  GrantBookRole(place().Location(), technician.Name(), BookRole::kTechnician);
  EXPECT_THROW(as_technician->RemoveSite(again), ErrorReport);
  // A login the server does not know has to give an error report; it must not be passed over in
  // silence.
  EXPECT_THROW(GrantBookRole(place().Location(), "journex_no_such_login", BookRole::kAdmin),
               ErrorReport);
}

TEST_F(ServerBook, AWriteRefusedPartWayStoresNeitherTheReadNorTheChange) {
  // A login that may add reads and count changes but not write history
  // lines: refused only when the new lines are written, after the read.
  const Login writer("journex_writer_");
  const std::string schema = place().Schema();
  // Opened by the superuser just to make the tables: the grants below name them, and PostgreSQL
  // refuses a grant on a table that does not exist.
  place().Open();
  // DELETE on history is granted so that clearing the old lines is not what fails; INSERT on
  // history is the right left out, and the store has to stop there.
  ASSERT_EQ(ServerSql("GRANT USAGE ON SCHEMA " + schema + " TO " + writer.Name() +
                      "; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " +
                      writer.Name() + "; GRANT INSERT ON " + schema + ".reads TO " +
                      writer.Name() + "; GRANT UPDATE (revision, first_position, line_count) ON " +
                      schema + ".sites TO " + writer.Name() + "; GRANT DELETE ON " + schema +
                      ".history TO " + writer.Name()),
            "");
  const SiteId site = place().Open()->AddSite(test::Named("S"));
  const auto book = OpenPostgresBook(Location(writer));
  NewRead read;
  read.journal = "1\r\nline\r\n";
  const std::vector<std::string> lines{"a", "b"};
  const HistoryChange change = test::LinesChange(lines);
  try {
    book->Store(site, 0, &read, change);
    // Not fatal, so the checks of what was left behind run even when the store went through.
    ADD_FAILURE() << "stored";
  } catch (const ErrorReport& error) {
    EXPECT_NE(error.Text().find(Ru("нет прав на это действие")), std::string::npos)
        << ToUtf8(error.Text());
  }
  // An empty list shows that the read was rolled back together with the history. The revision,
  // still 0, shows the same for the site's own row.
  EXPECT_TRUE(book->Reads(site).empty());
  EXPECT_TRUE(book->Span(site).Empty());
  EXPECT_EQ(book->ReadHistory(site)->Revision(), 0);
  // The connection goes on: a read alone is the login's to store.
  EXPECT_TRUE(book->Store(site, 0, &read, std::nullopt));
  EXPECT_EQ(book->Reads(site).size(), 1u);
}

TEST_F(ServerBook, ATechnicianCannotMakeTheBookAndIsToldWhoCan) {
  const Login technician("journex_tech_");
  // USAGE lets the login reach the schema but not create tables in it, and nothing has made a book
  // there, so opening can neither find one nor make one.
  ASSERT_EQ(ServerSql("GRANT USAGE ON SCHEMA " + place().Schema() + " TO " + technician.Name()),
            "");
  try {
    OpenPostgresBook(Location(technician));
    FAIL() << "opened";
  } catch (const ErrorReport& error) {
    EXPECT_NE(error.Text().find(Ru("командой db init")), std::string::npos)
        << ToUtf8(error.Text());
  }
}

TEST_F(ServerBook, SomethingElseOrANewerSchemaIsRefusedAndLeftAsItIs) {
  struct Case {
    // Set-up run in the empty schema, or null for a real book whose schema number is then raised
    // to 99.
    const char* sql;
    const char* shown;
  };
  // A table name shared with the book is not enough to be taken for one: a foreign `sites` table
  // and a journex_book of another kind both have to be refused.
  const Case cases[] = {
      {"CREATE TABLE sites (x integer)", "не база объектов"},
      {"CREATE TABLE journex_book (key text, value text); INSERT INTO journex_book VALUES "
       "('kind', 'something else')",
       "не база объектов"},
      {nullptr, "более новой версией программы (версия схемы 99)"},
  };
  for (const Case& c : cases) {
    // A schema for each case, since tables left by one would decide the outcome of the next. The
    // fixture's own place stays unused here.
    test::PostgresPlace place;
    if (c.sql != nullptr) {
      ASSERT_EQ(ServerSql(c.sql, place.Location()), "");
    } else {
      place.Open();
      ASSERT_EQ(ServerSql("UPDATE journex_book SET value = '99' WHERE key = 'schema'",
                          place.Location()),
                "");
    }
    // pg_class lists indexes and sequences as well as tables, so anything a refused open had added
    // would show up in the second listing. The ORDER BY makes the two answers comparable as text.
    const std::string tables = ServerSql(
        "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relnamespace = "
        "current_schema()::regnamespace",
        place.Location());
    try {
      place.Open();
      ADD_FAILURE() << c.shown;
    } catch (const ErrorReport& error) {
      EXPECT_NE(error.Text().find(Ru(c.shown)), std::string::npos) << ToUtf8(error.Text());
    }
    EXPECT_EQ(ServerSql("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE "
                        "relnamespace = current_schema()::regnamespace",
                        place.Location()),
              tables);
  }
}

TEST_F(ServerBook, ABookOfTheFirstSchemaIsMigratedWithItsHistoryKept) {
  {
    // The enclosing block closes this connection before the index is dropped and the book is
    // opened again.
    const auto book = place().Open();
    const SiteId site = book->AddSite(test::Named("S"));
    // The date 01.04.07 is day 20070401, the lower bound of the search below, so finding this line
    // also shows that the range includes its first day.
    const std::string line = "01.04.07R10:00:00R" + Ru("СобытиеRразделR") + Ru("Тревога:") + "RR";
    HistoryChange change;
    change.kind = HistoryChange::kAll;
    change.count = 1;
    // Hands out a view into `line`, which therefore has to live until Store returns. The index is
    // ignored because the count is 1.
    change.line_at = [&](std::size_t) { return std::string_view(line); };
    ASSERT_TRUE(book->Store(site, 0, nullptr, change));
  }
  // The first schema: the same, without the index of types and days.
  ASSERT_EQ(ServerSql("DROP INDEX history_kind_days; UPDATE journex_book SET value = '1' WHERE key "
                      "= 'schema'",
                      place().Location()),
            "");
  // Opening is what migrates. The two queries below look at the result through connections of
  // their own.
  const auto book = place().Open();
  EXPECT_EQ(ServerSql("SELECT value FROM journex_book WHERE key = 'schema'", place().Location()),
            std::to_string(kPostgresBookSchema));
  EXPECT_EQ(ServerSql("SELECT count(*) FROM pg_indexes WHERE indexname = 'history_kind_days' AND "
                      "schemaname = current_schema()",
                      place().Location()),
            "1");
  // A search by event type and day, the kind that the restored index is for. The bounds are
  // written as year, month and day run together.
  SearchCandidates april;
  april.every_line = false;
  april.event_types = {kAlarm};
  april.within = true;
  april.within_from = 20070401;
  april.within_to = 20070430;
  int found = 0;
  book->StreamCandidates({}, april, [&](SiteId, const HistoryLine&) { ++found; });
  EXPECT_EQ(found, 1);
}

TEST_F(ServerBook, APasswordIsAskedWhenTheServerWantsOneAndNeverShown) {
  InitServerBook(place().Location());
  const Login technician("journex_tech_");
  GrantBookRole(place().Location(), technician.Name(), BookRole::kTechnician);
  // Without a password in the URI, the server's demand for one has to reach the question passed to
  // OpenPostgresBook.
  const std::string without = As(place().Location(), technician.Name(), "");

  std::string asked;
  const auto book = OpenPostgresBook(without, [&](const std::string& prompt) {
    asked = prompt;
    return std::optional<std::string>(technician.Password());
  });
  // The question names the login, so the user can tell whose password is wanted.
  EXPECT_NE(asked.find(technician.Name()), std::string::npos) << asked;
  EXPECT_NE(book->Name().find(technician.Name()), std::string::npos);
  EXPECT_EQ(book->Name().find(technician.Password()), std::string::npos);

  // Cancelled, wrong, or given in the URI and refused: the message never
  // holds the password.
  // A cancelled question says the server wants a password; a wrong one
  // that the login was refused, not that the server is out of reach.
  const std::string wanted = "сервер требует пароль";
  const std::string refused = "сервер отказал во входе";
  // The location, the answer to the password question, and the cause the message must name. The
  // last two pass an empty question, as their URIs already hold a password: once as a query item,
  // once before the "@".
  const std::tuple<std::string, PasswordQuestion, std::string> attempts[] = {
      {without, [](const std::string&) { return std::nullopt; }, wanted},
      {without, [](const std::string&) { return std::optional<std::string>("wrong-secret"); },
       refused},
      {As(place().Location(), technician.Name(), "wrong-secret"), {}, refused},
      {"postgresql://" + technician.Name() + ":wrong-secret@" +
           TestServer().substr(TestServer().find('@') + 1),
       {}, refused},
  };
  for (const auto& [location, answer, cause] : attempts) {
    try {
      OpenPostgresBook(location, answer);
      ADD_FAILURE() << "connected";
    } catch (const ErrorReport& error) {
      EXPECT_EQ(error.Text().find("wrong-secret"), std::string::npos) << ToUtf8(error.Text());
      EXPECT_NE(error.Text().find(Ru("Ошибка базы объектов")), std::string::npos);
      EXPECT_NE(error.Text().find(Ru(cause)), std::string::npos) << ToUtf8(error.Text());
    }
  }
}

TEST_F(ServerBook, AnUnreachableServerIsAnErrorReportInRussian) {
  try {
    // Counts on nothing listening on port 1 of this machine; connect_timeout bounds the wait
    // should no answer come.
    OpenPostgresBook("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5");
    FAIL() << "connected";
  } catch (const ErrorReport& error) {
    EXPECT_NE(error.Text().find(Ru("нет связи с сервером")), std::string::npos)
        << ToUtf8(error.Text());
  }
}

TEST_F(ServerBook, TlsWithTheServersAuthorityChecksTheServersNameToo) {
  const char* authority = std::getenv("JOURNEX_TEST_PG_CA");
  if (authority == nullptr)
    GTEST_SKIP() << "JOURNEX_TEST_PG_CA is not set: the test server has no TLS";
  // In libpq, verify-full checks the certificate against the given authority and the host name
  // against the certificate. The location already has a "?", so WithOption joins these items with
  // "&".
  const std::string verified = test::WithOption(
      place().Location(), std::string("sslmode=verify-full&sslrootcert=") + authority);
  const auto book = OpenPostgresBook(verified);
  book->AddSite(test::Named("Склад"));
  EXPECT_TRUE(book->FindSite("Склад"));
  // Asks about the very session that runs the query: a separate connection made from the same URI,
  // not the one held by `book`.
  EXPECT_EQ(ServerSql("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", verified), "t");
  // The same server under a name its certificate does not hold, and a
  // certificate checked against no authority at all: refused.
  for (const std::string& refused :
       {test::WithOption(verified, "host=journex.invalid&hostaddr=127.0.0.1"),
        test::WithOption(place().Location(), "sslmode=verify-full&sslrootcert=/nonexistent")}) {
    // libpq connects to hostaddr but compares the certificate with host, so in the first case the
    // name is what has to fail. In the second there is no authority file to read.
    EXPECT_THROW(OpenPostgresBook(refused), ErrorReport) << refused;
  }
}

// Outside the fixture, so it runs where no test server is set as well.
TEST(ServerLocation, UrisAndConnectionStringsNameAServerAndPathsAFile) {
  for (const char* server : {"postgresql://u@h/db", "postgres://h", "service=journex",
                             "host=10.0.0.1 dbname=sites"})
    EXPECT_TRUE(IsServerLocation(server)) << server;
  // An equals sign alone does not make a server: "=sites.db" has no key before it, and Base is not
  // a libpq keyword. The empty text counts as a file too.
  for (const char* file : {"sites.db", "/home/u/sites.db", "C:\\Users\\u\\sites.db",
                           "=sites.db", "Base=1.db", ""})
    EXPECT_FALSE(IsServerLocation(file)) << file;
}

}  // namespace
}  // namespace journex
