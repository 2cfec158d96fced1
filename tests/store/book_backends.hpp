// The site book's back ends the tests run over: each makes a fresh, empty
// book and opens a second connection to the same book (another program on
// it). A back end added to the program is added here, and the contract
// test and the command tests then run over it too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>

#include "store/postgres/postgres_book.hpp"
#include "store/site_book.hpp"
#include "store/sqlite/sqlite_book.hpp"
#include "support/test_support.hpp"

namespace journex::test {

// A site of this name, the other fields empty.
inline SiteFields Named(std::string name) {
  SiteFields fields;
  fields.name = std::move(name);
  return fields;
}

// A change that sets the history to `lines` (all of it, or its tail or head
// from `from`); `lines` must outlive it.
inline HistoryChange LinesChange(const std::vector<std::string>& lines,
                                 HistoryChange::Kind kind = HistoryChange::kAll,
                                 LinePosition from = 0) {
  HistoryChange change;
  change.kind = kind;
  change.from = from;
  change.count = lines.size();
  change.line_at = [&lines](std::size_t i) { return std::string_view(lines[i]); };
  return change;
}

// A book of one back end for one test: made empty, removed afterwards.
class BookPlace {
 public:
  virtual ~BookPlace() = default;
  // A new connection to the test's book.
  virtual std::unique_ptr<SiteBook> Open() = 0;
  // What `--db` takes for it.
  virtual std::string Location() const = 0;
};

struct BookBackend {
  std::string name;
  // Nothing when the back end cannot be tested here (SkipReason() says why).
  std::function<std::unique_ptr<BookPlace>()> make;
};

inline void PrintTo(const BookBackend& backend, std::ostream* out) {
  *out << backend.name;
}

// The test server's superuser (scripts/test.sh starts the server and sets
// JOURNEX_TEST_PG and PGPASSFILE): empty when there is none.
inline std::string TestServer() {
  const char* uri = std::getenv("JOURNEX_TEST_PG");
  return uri != nullptr ? uri : "";
}

inline const char* kNoTestServer =
    "JOURNEX_TEST_PG is not set: the PostgreSQL cases are skipped (scripts/test.sh starts a "
    "server for them)";

// `location` with `options` (a libpq URI's query item) added.
inline std::string WithOption(const std::string& location, const std::string& option) {
  return location + (location.find('?') == std::string::npos ? "?" : "&") + option;
}

// Runs SQL on the test server as its superuser (for the tests' own set-up);
// the first row's first value, or the error's text prefixed with "ERROR ".
inline std::string ServerSql(const std::string& sql, const std::string& location = TestServer()) {
  PGconn* conn = PQconnectdb(location.c_str());
  std::string answer;
  if (PQstatus(conn) != CONNECTION_OK) {
    answer = std::string("ERROR ") + PQerrorMessage(conn);
  } else {
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      answer = std::string("ERROR ") + PQresultErrorMessage(result);
    else if (PQntuples(result) > 0)
      answer = PQgetvalue(result, 0, 0);
    PQclear(result);
  }
  PQfinish(conn);
  return answer;
}

// A name no other test (in this or another test program) uses at once.
inline std::string UniqueServerName(const char* prefix) {
  static std::atomic<int> counter{0};
#ifdef _WIN32
  const long pid = 0;
#else
  const long pid = static_cast<long>(getpid());
#endif
  return std::string(prefix) + std::to_string(pid) + "_" + std::to_string(++counter) + "_" +
         std::to_string(std::rand() % 100000);
}

// A book of its own on the test server: a schema made for the test,
// dropped with everything in it afterwards.
class PostgresPlace final : public BookPlace {
 public:
  PostgresPlace() : schema_(UniqueServerName("journex_test_")) {
    const std::string made = ServerSql("CREATE SCHEMA " + schema_);
    if (made.rfind("ERROR", 0) == 0)
      throw std::runtime_error(made);
  }
  ~PostgresPlace() override { ServerSql("DROP SCHEMA " + schema_ + " CASCADE"); }
  std::unique_ptr<SiteBook> Open() override { return OpenPostgresBook(Location()); }
  std::string Location() const override {
    return WithOption(TestServer(), "options=-csearch_path%3D" + schema_);
  }
  const std::string& Schema() const { return schema_; }

 private:
  std::string schema_;
};

class SqlitePlace final : public BookPlace {
 public:
  std::unique_ptr<SiteBook> Open() override { return OpenSqliteBook(dir_ / "sites.db"); }
  std::string Location() const override { return (dir_ / "sites.db").string(); }

 private:
  TempDir dir_;
};

inline std::vector<BookBackend> BookBackends() {
  return {
      {"Sqlite", [] { return std::make_unique<SqlitePlace>(); }},
      {"Postgres",
       []() -> std::unique_ptr<BookPlace> {
         if (TestServer().empty())
           return nullptr;
         return std::make_unique<PostgresPlace>();
       }},
  };
}

inline std::string BackendName(const ::testing::TestParamInfo<BookBackend>& info) {
  return info.param.name;
}

}  // namespace journex::test
