// book-floor BOOK: opens a site book as journex-cli opens it (read and
// write, no lock of the connection's own, the busy timeout, foreign keys,
// synchronous writes) and reads its sites' names, through SQLite's calls
// alone. The benchmark times it as the least any command on the book can
// take: a process that starts, opens the file (its WAL index and schema)
// and reads one small table.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: book-floor BOOK\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::fprintf(stderr, "book-floor: %s\n", sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return 3;
  }
  sqlite3_busy_timeout(db, 60000);
  sqlite3_stmt* names = nullptr;
  int sites = 0;
  const bool read =
      sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", nullptr, nullptr,
                   nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT id, name FROM sites ORDER BY name", -1, &names, nullptr) ==
          SQLITE_OK;
  int rc = SQLITE_DONE;
  while (read && (rc = sqlite3_step(names)) == SQLITE_ROW)
    sites += sqlite3_column_bytes(names, 1) >= 0 ? 1 : 0;
  if (!read || rc != SQLITE_DONE) {
    std::fprintf(stderr, "book-floor: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(names);
    sqlite3_close_v2(db);
    return 3;
  }
  sqlite3_finalize(names);
  sqlite3_close_v2(db);
  std::printf("%d sites\n", sites);
  return 0;
}
