// The SQLite book's own parts: what a file must be to be opened, how a
// book is set up, and a book on a disk that fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "filter/filter_criteria.hpp"
#include "store/sqlite/sqlite_book.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"
#include "book_backends.hpp"
#ifndef _WIN32
#include "support/disk_faults.hpp"
#endif

namespace journex {
namespace {

namespace fs = std::filesystem;

// Tests the SQLite back end at the level of its file, mixing books opened through OpenSqliteBook
// with plain sqlite3 connections that prepare or inspect the same file. RunSql alters a file
// behind the book's back, SqlText reads one value from it, and OpeningError turns a refused
// opening into text to search. The tests close a book before changing its file with RunSql. The
// two disk tests run in a child and hand their findings back as a string, where an empty one means
// that all checks held.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives the first column of the first row, or an empty string if the statement does not compile or
// yields no row. The text is copied before the finalize, which frees SQLite's own buffer.
std::string SqlText(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return text;
}

// The error report of opening `file`, or "" when it opened.
std::string OpeningError(const fs::path& file) {
  try {
    // The book returned is dropped at once, so after a successful call the file is closed again.
    OpenSqliteBook(file);
  } catch (const ErrorReport& error) {
    return ToUtf8(error.Text());
  }
  return "";
}

TEST(SqliteBook, ANewBookIsMadeWithItsFolderInWalWithTheSchemaVersion) {
  test::TempDir dir;
  const fs::path file = dir / "a" / "b" / "sites.db";
  OpenSqliteBook(file)->AddSite(test::Named("S"));
  EXPECT_EQ(SqlText(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(SqlText(file, "PRAGMA user_version"), std::to_string(kSqliteBookSchema));
  // Opened again, it is the same book.
  EXPECT_TRUE(OpenSqliteBook(file)->FindSite("S"));
  // An empty file is a new book too.
  test::WriteFileText(dir / "empty.db", "");
  EXPECT_EQ(OpeningError(dir / "empty.db"), "");
}

TEST(SqliteBook, ABookOfTheFirstSchemaIsMigratedWithItsHistoryKept) {
  test::TempDir dir;
  const fs::path file = dir / "sites.db";
  // Only the line at position 1 is both an alarm and from April: the first is from March and the
  // last has no known type.
  const std::vector<std::string> lines = {
      "01.03.07R10:00:00R" + Ru("СобытиеRразделR") + Ru("Тревога:") + "RR",
      "01.04.07R10:00:00R" + Ru("СобытиеRразделR") + Ru("Тревога:") + "RR",
      "02.04.07R10:00:00RxRRRR",
  };
  SiteId site = 0;
  {
    // The block closes the book before RunSql drops the index, so the two connections do not get
    // in each other's way.
    auto book = OpenSqliteBook(file);
    site = book->AddSite(test::Named("S"));
    const HistoryChange change = test::LinesChange(lines);
    ASSERT_TRUE(book->Store(site, 0, nullptr, change));
  }
  // The first schema: the same, without the index of types and days.
  RunSql(file, "DROP INDEX history_kind_days; PRAGMA user_version = 1;");
  ASSERT_EQ(SqlText(file, "SELECT count(*) FROM sqlite_master WHERE name = 'history_kind_days'"),
            "0");
  // Opening is what migrates: the version is raised and the index is back before the book is used.
  auto book = OpenSqliteBook(file);
  EXPECT_EQ(SqlText(file, "PRAGMA user_version"), std::to_string(kSqliteBookSchema));
  EXPECT_EQ(SqlText(file, "SELECT count(*) FROM sqlite_master WHERE name = 'history_kind_days'"),
            "1");
  // Asks for a type within a period, the two things the new index covers, so an index built
  // wrongly over the old lines would show in the result.
  SearchCandidates april;
  april.every_line = false;
  april.event_types = {kAlarm};
  april.within = true;
  april.within_from = 20070401;
  april.within_to = 20070430;
  std::vector<LinePosition> found;
  book->StreamCandidates({}, april, [&](SiteId, const HistoryLine& l) {
    found.push_back(l.position);
    EXPECT_EQ(l.event_type, kAlarm);
  });
  EXPECT_EQ(found, std::vector<LinePosition>{1});
  EXPECT_EQ(book->Span(site).count, 3);
}

TEST(SqliteBook, AFileThatIsNotASiteBookIsNamedAndNeverWritten) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* cause;
  };
  const Case cases[] = {
      {"a journal file", [](const fs::path& f) { test::WriteFileText(f, "1\r\n01.03.07R...R\r\n"); },
       "не является базой объектов"},
      {"another database",
       [](const fs::path& f) { RunSql(f, "CREATE TABLE accounts (id INTEGER); INSERT INTO accounts VALUES (1);"); },
       "не является базой объектов"},
      {"a newer book",
       [](const fs::path& f) {
         // A real book first, then only its version is raised by one, so nothing but the version
         // can be the reason for refusing it.
         OpenSqliteBook(f)->AddSite(test::Named("S"));
         RunSql(f, "PRAGMA user_version = " + std::to_string(kSqliteBookSchema + 1));
       },
       "более новой версией"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / (std::string(c.name) + ".db");
    c.make(file);
    // The whole content is compared afterwards, because a refused file belongs to someone else and
    // not a byte of it may change.
    const std::string before = test::FileText(file);
    const std::string shown = OpeningError(file);
    EXPECT_NE(shown.find(file.string()), std::string::npos) << c.name << ": " << shown;
    EXPECT_NE(shown.find(c.cause), std::string::npos) << c.name << ": " << shown;
    EXPECT_EQ(test::FileText(file), before) << c.name;
    // A rollback journal left beside the file would mean that a write had been started.
    EXPECT_FALSE(fs::exists(file.string() + "-journal")) << c.name;
  }
}

#ifndef _WIN32
TEST(SqliteBook, ABookOnAReadOnlyDiskIsReadAndAChangeChangesNothing) {
  test::TempDir dir;
  const fs::path file = dir / "sites.db";
  {
    auto book = OpenSqliteBook(file);
    book->AddSite(test::Named("S"));
  }
  // The parent looks only at the returned report, so the child gathers its results in checks
  // instead of using the GoogleTest macros. A report that starts with kSkipped becomes a skip in
  // the parent.
  const test::ChildEnd end = test::RunInChild([&]() -> std::string {
    if (!test::MakeFolderReadOnly(dir.path()))
      return test::kSkipped + "no read-only mount here";
    test::Checks checks;
    std::unique_ptr<SiteBook> book;
    try {
      book = OpenSqliteBook(file);
    } catch (const ErrorReport& error) {
      // Without its WAL index the book cannot be read on a read-only disk
      // either: then it says so and names the file.
      checks.Expect(ToUtf8(error.Text()).find(file.string()) != std::string::npos,
                    "the error names the file: " + ToUtf8(error.Text()));
      // Refusing to open is accepted too, provided the error names the file; nothing is left to
      // check without a book.
      return checks.Report();
    }
    checks.Expect(book->FindSite("S").has_value(), "the site is read");
    try {
      book->AddSite(test::Named("T"));
      checks.Expect(false, "a change on a read-only disk succeeded");
    } catch (const ErrorReport& error) {
      checks.Expect(ToUtf8(error.Text()).find(file.string()) != std::string::npos,
                    "the error names the file: " + ToUtf8(error.Text()));
    }
    return checks.Report();
  });
  if (end.report.rfind(test::kSkipped, 0) == 0)
    GTEST_SKIP() << end.report;
  EXPECT_EQ(end.report, "");
  // Only S is there: the refused change left no trace of T.
  EXPECT_EQ(OpenSqliteBook(file)->Sites().size(), 1u);
}

TEST(SqliteBook, AFullDiskRollsTheChangeBackAndTheBookIsAsBefore) {
  test::TempDir dir;
  const test::ChildEnd end = test::RunInChild([&]() -> std::string {
    // The disk holds 512 KiB and the journal below is 2 MiB, four times as much, so the second
    // store cannot succeed whatever the book itself takes up.
    if (!test::MountSmallTmpfs(dir.path(), 512 * 1024, 64))
      return test::kSkipped + "no tmpfs here";
    test::Checks checks;
    const fs::path file = dir / "sites.db";
    auto book = OpenSqliteBook(file);
    const SiteId site = book->AddSite(test::Named("S"));
    const std::string first = "01.03.07R10:00:00RfirstRRRR";
    HistoryChange change;
    change.kind = HistoryChange::kAll;
    change.count = 1;
    // The callback gives out a view of a string declared outside it, which must live until Store
    // returns. The same holds for the second change.
    change.line_at = [&](std::size_t) { return std::string_view(first); };
    book->Store(site, 0, nullptr, change);
    // A journal larger than the disk's room.
    const std::string big(2 * 1024 * 1024, 'x');
    NewRead read;
    read.journal = big;
    const std::string line = "02.03.07R10:00:00RsecondRRRR";
    change.kind = HistoryChange::kTail;
    change.from = 1;
    change.count = 1000;
    change.line_at = [&](std::size_t) { return std::string_view(line); };
    try {
      // The revision is 1 after the first store, and the tail starts right after its single line,
      // so the lack of room is the only obstacle.
      book->Store(site, 1, &read, change);
      checks.Expect(false, "a change larger than the disk was stored");
    } catch (const ErrorReport& error) {
      checks.Expect(ToUtf8(error.Text()).find("нет места на диске") != std::string::npos,
                    "the error says the disk is full: " + ToUtf8(error.Text()));
    }
    // As before, in this connection and a new one.
    for (SiteBook* b : {book.get(), OpenSqliteBook(file).release()}) {
      checks.Expect(b->Reads(site).empty(), "no read stored");
      checks.Expect(b->Span(site).count == 1, "the history as before");
      checks.Expect(b->ReadHistory(site)->Revision() == 1, "the revision as before");
      if (b != book.get())
        delete b;
    }
    return checks.Report();
  });
  if (end.report.rfind(test::kSkipped, 0) == 0)
    GTEST_SKIP() << end.report;
  EXPECT_EQ(end.report, "");
}
#endif

}  // namespace
}  // namespace journex
