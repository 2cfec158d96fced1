/*
 * Keeps a site book in one SQLite file. Opening finds out what the file is, brings its schema up
 * to date under the write lock and leaves one connection, which the book's methods and its history
 * reader share. A sync takes a reader, decides from that fixed view, destroys the reader and hands
 * its revision to Store, which writes only if the revision still holds. The reader keeps a
 * transaction open on the shared connection, so it must be gone before Store, Summary or a change
 * of sites begins one, and before the book itself is destroyed. Failures leave as ErrorReport,
 * with the transaction rolled back.
 */
#include "store/sqlite/sqlite_book.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "filter/filter_engine.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// What marks a file as a site book, beside its schema version.
constexpr const char* kBookKind = "journex site book";

// The schema, one step per version: step i makes version i + 1 of version i.
const char* const kMigrations[] = {
    // 1: sites, their reads (never changed) and their histories.
    R"sql(
CREATE TABLE journex_book (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO journex_book (key, value) VALUES ('kind', 'journex site book');
CREATE TABLE sites (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  address TEXT NOT NULL,
  contact TEXT NOT NULL,
  note TEXT NOT NULL,
  port TEXT NOT NULL,
  speed INTEGER NOT NULL,
  created TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 0,
  first_position INTEGER NOT NULL DEFAULT 0,
  line_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE reads (
  id INTEGER PRIMARY KEY,
  site_id INTEGER NOT NULL REFERENCES sites (id) ON DELETE CASCADE,
  read_at TEXT NOT NULL,
  user_name TEXT NOT NULL,
  machine TEXT NOT NULL,
  source TEXT NOT NULL,
  events INTEGER NOT NULL,
  outcome INTEGER NOT NULL,
  sync_case INTEGER NOT NULL,
  message BLOB NOT NULL,
  journal BLOB NOT NULL
);
CREATE INDEX reads_of_site ON reads (site_id, id);
CREATE TRIGGER reads_never_change BEFORE UPDATE ON reads
BEGIN
  SELECT RAISE(ABORT, 'a read is never changed');
END;
CREATE TABLE history (
  site_id INTEGER NOT NULL REFERENCES sites (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  day INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  line BLOB NOT NULL,
  PRIMARY KEY (site_id, position)
) WITHOUT ROWID;
CREATE INDEX history_lines ON history (site_id, line);
CREATE INDEX history_kinds ON history (site_id, kind, position, line);
CREATE INDEX history_days ON history (site_id, day);
)sql",
    // 2: one type's lines of one period lie together, with their text, for a
    // search over many sites.
    R"sql(
CREATE INDEX history_kind_days ON history (kind, day, site_id, position, line);
)sql",
};
// A new step in the list needs the schema constant raised with it; Open runs the steps from the
// file's version up to that constant.
static_assert(std::size(kMigrations) == kSqliteBookSchema);

// The low byte is the primary code, so an extended code finds its case too: 517
// (SQLITE_BUSY_SNAPSHOT) & 0xFF = 5, SQLITE_BUSY. Codes without a text here fall back to SQLite's
// own message, or to the code's general text when there is no connection to ask.
std::string CauseOf(int code, sqlite3* db) {
  switch (code & 0xFF) {
    case SQLITE_FULL:
      return Ru("нет места на диске");
    case SQLITE_READONLY:
      return Ru("база доступна только для чтения");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Ru("база занята другой программой");
    case SQLITE_NOTADB:
      return Ru("файл не является базой объектов");
    case SQLITE_CORRUPT:
      return Ru("файл базы поврежден");
    case SQLITE_CANTOPEN:
      return Ru("файл не удается открыть");
    case SQLITE_IOERR:
      return Ru("ошибка чтения или записи файла");
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Ru("нет доступа к файлу");
    default:
      break;
  }
  return ToCp1251(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

// Only builds the report; the caller throws it. `cause` is Windows-1251 already and comes without
// its full stop.
ErrorReport BookError(const fs::path& file, const std::string& cause) {
  return ErrorReport(Ru("Ошибка базы объектов ") + PathText(file) + ": " + cause + ".");
}

// Once, before SQLite starts: no count of the memory it takes (nothing
// reads it, and every allocation would take a lock for it).
void SetUpSqlite() {
  // A static local is initialised once per process. sqlite3_config is refused once the library is
  // running, so Open calls this before its first sqlite3_open_v2.
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

// Owns one prepared statement and turns SQLite's error codes into exceptions. It keeps pointers to
// the connection and to the book's path, so it must not outlive the book. Parameters count from 1,
// columns from 0. After rows have been read, Reset has to come before the next Bind, as SQLite
// refuses to bind to a statement still under way.
class Statement {
 public:
  Statement(sqlite3* db, const fs::path& file, const char* sql) : db_(db), file_(&file) {
    // SQLite keeps its own copy of the SQL, so callers may pass the c_str() of a temporary string.
    // On failure it leaves the pointer null, and there is nothing to finalise though the
    // destructor will not run.
    const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
      throw BookError(file, CauseOf(rc, db));
  }
  // One that may not be made (it names a table the file may lack):
  // Prepared() tells.
  Statement(sqlite3* db, const fs::path& file, const char* sql, std::nothrow_t)
      : db_(db), file_(&file) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Prepared() const { return stmt_ != nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, i, value));
    return *this;
  }
  Statement& Bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once; callers bind temporaries such as
    // NowText(), which are gone before the statement runs.
    Check(sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  // Bytes (Windows-1251 lines, journal files), kept as they are.
  Statement& BindBytes(int i, std::string_view bytes) {
    // A null pointer would bind NULL, which the NOT NULL columns refuse, so empty bytes are given
    // as a non-null pointer with length 0.
    Check(sqlite3_bind_blob64(stmt_, i, bytes.empty() ? "" : bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
  }
  // Bytes that stay in place until the statement has run (a journal of
  // any size is not copied).
  Statement& BindKeptBytes(int i, std::string_view bytes) {
    // SQLITE_STATIC keeps only the pointer: the bytes must outlive the run, until Reset clears the
    // binding or the statement is destroyed.
    Check(sqlite3_bind_blob64(stmt_, i, bytes.empty() ? "" : bytes.data(), bytes.size(),
                              SQLITE_STATIC));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
      return true;
    if (rc == SQLITE_DONE)
      return false;
    // Anything but a row or the end is a failure, including a lock not obtained within the busy
    // timeout and a constraint or trigger that aborts.
    throw BookError(*file_, CauseOf(sqlite3_extended_errcode(db_), db_));
  }
  // For statements whose rows do not matter: steps once, then makes the statement ready for new
  // values, so that one prepared INSERT serves a whole loop. If the step throws, the reset is
  // skipped and the destructor cleans up.
  void Run() {
    Step();
    Reset();
  }
  void Reset() {
    // The result is not looked at because sqlite3_reset repeats the error of the last step, which
    // Step has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  // Serves both TEXT and BLOB columns and copies the bytes, so the result outlives the next step.
  // A zero-length blob comes back as a null pointer and gives an empty string, the same as NULL;
  // where the two differ, ask IsNull.
  std::string Text(int column) {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
  }
  bool IsNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  sqlite3_stmt* Raw() const { return stmt_; }
  int ErrorCode() const { return sqlite3_extended_errcode(db_); }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK)
      throw BookError(*file_, CauseOf(rc, db_));
  }
  sqlite3* db_;
  const fs::path* file_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteBook final : public SiteBook {
 public:
  SqliteBook(fs::path file, BookMaking making) : file_(std::move(file)) { Open(making); }
  ~SqliteBook() override { sqlite3_close_v2(db_); }

  std::string Name() const override { return Utf8FromPath(file_); }

  SiteId AddSite(const SiteFields& f) override {
    if (f.name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    // Takes the write lock at once instead of at the first write. It stands before the `try` on
    // purpose: if BEGIN fails because a transaction is already open, the handler must not roll
    // that one back.
    Execute("BEGIN IMMEDIATE");
    try {
      Statement insert(db_, file_,
                       "INSERT INTO sites (name, address, contact, note, port, speed, created) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO NOTHING");
      insert.Bind(1, f.name).Bind(2, f.address).Bind(3, f.contact).Bind(4, f.note);
      insert.Bind(5, f.port).Bind(6, f.speed).Bind(7, NowText());
      insert.Run();
      // A name in use makes the INSERT do nothing instead of failing, so a count of 0 changed rows
      // is how a duplicate shows. Names are compared byte for byte, so a difference in case makes
      // another name.
      if (sqlite3_changes(db_) == 0)
        throw DuplicateName(f.name);
      const SiteId id = sqlite3_last_insert_rowid(db_);
      Execute("COMMIT");
      return id;
    } catch (...) {
      Rollback();
      throw;
    }
  }

  std::optional<Site> FindSite(std::string_view name) override {
    Statement find(db_, file_, (std::string(kSelectSite) + " WHERE name = ?").c_str());
    find.Bind(1, name);
    if (!find.Step())
      return std::nullopt;
    return SiteOf(find);
  }

  std::vector<SiteName> SiteNames() override {
    // From the index of the names alone.
    Statement all(db_, file_, "SELECT id, name FROM sites ORDER BY name");
    std::vector<SiteName> sites;
    while (all.Step())
      sites.push_back({all.Int(0), all.Text(1)});
    return sites;
  }

  std::vector<Site> Sites() override {
    Statement all(db_, file_, (std::string(kSelectSite) + " ORDER BY name").c_str());
    std::vector<Site> sites;
    while (all.Step())
      sites.push_back(SiteOf(all));
    return sites;
  }

  void RenameSite(SiteId site, std::string_view new_name) override {
    if (new_name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    Execute("BEGIN IMMEDIATE");
    try {
      // Leaving out the site itself lets it be given the name it already has. The write lock is
      // held since BEGIN IMMEDIATE, so no other program can take the name between this question
      // and the UPDATE.
      Statement taken(db_, file_, "SELECT id FROM sites WHERE name = ? AND id <> ?");
      taken.Bind(1, new_name).Bind(2, site);
      if (taken.Step())
        throw DuplicateName(new_name);
      Statement rename(db_, file_, "UPDATE sites SET name = ? WHERE id = ?");
      rename.Bind(1, new_name).Bind(2, site).Run();
      Execute("COMMIT");
    } catch (...) {
      Rollback();
      throw;
    }
  }

  void ChangeSite(SiteId site, const SiteFields& f) override {
    if (f.name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    Execute("BEGIN IMMEDIATE");
    try {
      // The same question as in RenameSite, asked under the write lock; a change that keeps the
      // name passes because the site's own row is left out.
      Statement taken(db_, file_, "SELECT id FROM sites WHERE name = ? AND id <> ?");
      taken.Bind(1, f.name).Bind(2, site);
      if (taken.Step())
        throw DuplicateName(f.name);
      Statement change(db_, file_,
                       "UPDATE sites SET name = ?, address = ?, contact = ?, note = ?, port = ?, "
                       "speed = ? WHERE id = ?");
      change.Bind(1, f.name).Bind(2, f.address).Bind(3, f.contact).Bind(4, f.note);
      change.Bind(5, f.port).Bind(6, f.speed).Bind(7, site).Run();
      Execute("COMMIT");
    } catch (...) {
      Rollback();
      throw;
    }
  }

  void RemoveSite(SiteId site) override {
    Execute("BEGIN IMMEDIATE");
    try {
      Statement remove(db_, file_, "DELETE FROM sites WHERE id = ?");
      remove.Bind(1, site).Run();
      Execute("COMMIT");
    } catch (...) {
      Rollback();
      throw;
    }
  }

  SiteSummary Summary(SiteId site) override {
    // One transaction around several queries, so that the count of reads, the span and the two end
    // lines belong to the same state even if another program stores in between.
    Execute("BEGIN");
    try {
      SiteSummary summary;
      Statement reads(db_, file_, "SELECT count(*), max(read_at) FROM reads WHERE site_id = ?");
      reads.Bind(1, site);
      reads.Step();
      summary.reads = reads.Int(0);
      // max() over no rows gives NULL, which leaves the text empty. Where there are reads, the
      // greatest text is the latest time, because the "YYYY-MM-DD hh:mm:ss" form sorts by time.
      if (!reads.IsNull(1))
        summary.last_read = reads.Text(1);
      summary.history = SpanOf(site);
      if (!summary.history.Empty()) {
        summary.first_line = LineOf(site, summary.history.first);
        summary.last_line = LineOf(site, summary.history.Last());
      }
      Execute("COMMIT");
      return summary;
    } catch (...) {
      Rollback();
      throw;
    }
  }

  // Holds the journals of all the site's reads in memory at once, so the cost grows with their
  // total size.
  std::vector<StoredRead> Reads(SiteId site) override {
    Statement all(db_, file_,
                  "SELECT id, site_id, read_at, user_name, machine, source, events, outcome, "
                  "sync_case, message, journal FROM reads WHERE site_id = ? ORDER BY id");
    all.Bind(1, site);
    std::vector<StoredRead> reads;
    while (all.Step()) {
      StoredRead r;
      r.id = all.Int(0);
      r.site = all.Int(1);
      r.read_at = all.Text(2);
      r.user = all.Text(3);
      r.machine = all.Text(4);
      r.source = all.Text(5);
      r.events = all.Int(6);
      r.outcome = static_cast<ReadOutcome>(all.Int(7));
      r.sync_case = static_cast<int>(all.Int(8));
      r.message = all.Text(9);
      r.journal = all.Text(10);
      reads.push_back(std::move(r));
    }
    return reads;
  }

  HistorySpan Span(SiteId site) override { return SpanOf(site); }

  // Both ends are included; `from` above `to` gives an empty list. The event type is left unset,
  // since the query does not fetch it.
  std::vector<HistoryLine> Lines(SiteId site, LinePosition from, LinePosition to) override {
    Statement range(db_, file_,
                    "SELECT position, line FROM history WHERE site_id = ? AND position >= ? "
                    "AND position <= ? ORDER BY position");
    range.Bind(1, site).Bind(2, from).Bind(3, to);
    std::vector<HistoryLine> lines;
    while (range.Step())
      lines.push_back({range.Int(0), range.Text(1), std::nullopt});
    return lines;
  }

  void StreamLines(SiteId site, const std::function<void(const HistoryLine&)>& each) override {
    Statement all(db_, file_,
                  "SELECT position, line FROM history WHERE site_id = ? ORDER BY position");
    all.Bind(1, site);
    // One object is refilled for every row: `each` must copy what it wants to keep after it
    // returns.
    HistoryLine line;
    while (all.Step()) {
      line.position = all.Int(0);
      line.line = all.Text(1);
      each(line);
    }
  }

  std::unique_ptr<HistoryReader> ReadHistory(SiteId site) override;

  // The result is the new read's id, or 0 when no read was given. Only an empty result means that
  // the history moved on; other failures throw. The read, its journal, the history lines, the span
  // and the revision are committed together.
  std::optional<std::int64_t> Store(SiteId site, std::int64_t revision, const NewRead* read,
                                    const std::optional<HistoryChange>& change) override {
    Execute("BEGIN IMMEDIATE");
    try {
      Statement current(db_, file_, "SELECT revision FROM sites WHERE id = ?");
      current.Bind(1, site);
      if (!current.Step())
        throw ErrorReport(Ru("Объект удален из базы другой программой."));
      // Compared under the write lock, so nothing can slip in between the check and the commit. If
      // the reader saw revision 7 and another program has since changed the history, the row says
      // 8 and the caller must read and decide again.
      if (current.Int(0) != revision) {
        Rollback();
        return std::nullopt;
      }
      std::int64_t read_id = 0;
      if (read != nullptr) {
        // zeroblob(?) reserves the journal's exact length inside the row. WriteBlob then fills the
        // place, as a blob opened for writing can change bytes but not its size.
        Statement insert(db_, file_,
                         "INSERT INTO reads (site_id, read_at, user_name, machine, source, "
                         "events, outcome, sync_case, message, journal) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, zeroblob(?))");
        insert.Bind(1, site).Bind(2, read->read_at).Bind(3, read->user).Bind(4, read->machine);
        insert.Bind(5, read->source).Bind(6, read->events);
        insert.Bind(7, static_cast<std::int64_t>(read->outcome)).Bind(8, read->sync_case);
        insert.BindBytes(9, read->message);
        insert.Bind(10, static_cast<std::int64_t>(read->journal.size()));
        insert.Run();
        // Taken right after the INSERT into reads; WriteBlob needs it to find the row.
        read_id = sqlite3_last_insert_rowid(db_);
        WriteBlob(read_id, read->journal);
      }
      if (change) {
        Apply(site, *change);
        // Only a changed history moves the revision. Storing a read alone, a refused one for
        // instance, leaves views held by other programs valid for their own Store.
        Statement bump(db_, file_, "UPDATE sites SET revision = revision + 1 WHERE id = ?");
        bump.Bind(1, site).Run();
      }
      Execute("COMMIT");
      return read_id;
    } catch (...) {
      Rollback();
      throw;
    }
  }

  void StreamCandidates(const std::vector<SiteId>& sites, const SearchCandidates& which,
                        const std::function<void(SiteId, const HistoryLine&)>& each) override {
    // An empty choice becomes every site in name order; otherwise the caller's order is kept, and
    // a site given twice is streamed twice.
    std::vector<SiteId> chosen = sites;
    if (chosen.empty()) {
      for (const SiteName& s : SiteNames())
        chosen.push_back(s.id);
    }
    const bool types_only = !which.every_line && !which.by_day && !which.event_types.empty();
    // One query over the type's lines of every site when a period bounds
    // them or most sites are chosen; one query a site otherwise.
    if (types_only && (which.within || chosen.size() * 2 >= SiteCount())) {
      StreamTypesAtOnce(chosen, which, each);
      return;
    }
    // The query's shape follows how many types are chosen; every value is
    // a parameter. The positions come from the indexes alone, then the
    // lines by position (the planner would otherwise read the whole
    // history to have the lines in order).
    std::string sql = "SELECT position, line, kind FROM history WHERE site_id = ?1";
    // ?1 is the site. The further numbers are handed out in the order the pieces are added, and
    // the binding loop below must walk the same order.
    int next = 2;
    if (types_only) {
      // The lines of the chosen types straight from their covering index
      // (the planner would rather walk the whole history in order).
      sql = "SELECT position, line, kind FROM history INDEXED BY history_kinds WHERE site_id = ?1"
            " AND kind IN (?2";
      // ?2 stands for kSeveralEventTypes, so a line of several types comes along whichever types
      // are chosen. Two chosen types make "kind IN (?2, ?3, ?4)" and leave `next` at 5.
      next = 3;
      for (std::size_t i = 0; i < which.event_types.size(); ++i)
        sql += ", ?" + std::to_string(next++);
      sql += ")";
    } else if (!which.every_line) {
      // Each part is a set of positions and the sets are united: a line is a candidate if its type
      // is chosen or its day fits or it has no readable day. One type with a day range gives ?2
      // and ?3 to the types and ?4 and ?5 to the days.
      std::vector<std::string> parts;
      if (!which.event_types.empty()) {
        std::string in =
            "SELECT position FROM history WHERE site_id = ?1 AND kind IN (?" + std::to_string(next++);
        for (std::size_t i = 0; i < which.event_types.size(); ++i)
          in += ", ?" + std::to_string(next++);
        parts.push_back(in + ")");
      }
      if (which.by_day) {
        parts.push_back("SELECT position FROM history WHERE site_id = ?1 AND day = 0");
        parts.push_back("SELECT position FROM history WHERE site_id = ?1 AND day >= ?" +
                        std::to_string(next) + " AND day <= ?" + std::to_string(next + 1));
        next += 2;
      }
      sql += " AND position IN (";
      for (std::size_t i = 0; i < parts.size(); ++i)
        sql += (i ? " UNION " : "") + parts[i];
      // With neither types nor days chosen the inner query has no rows, so no line is a candidate.
      // Both endings close the bracket opened above.
      sql += parts.empty() ? "SELECT NULL WHERE 0)" : ")";
    }
    // Joined by AND, so it narrows whatever was chosen before, even every line. Lines without a
    // readable day have day 0 and stay out as long as within_from is above 0.
    if (which.within) {
      sql += " AND position IN (SELECT position FROM history WHERE site_id = ?1 AND day >= ?" +
             std::to_string(next) + " AND day <= ?" + std::to_string(next + 1) + ")";
    }
    sql += " ORDER BY position";
    Statement lines(db_, file_, sql.c_str());
    HistoryLine line;
    for (const SiteId site : chosen) {
      // `at` retraces the numbering used when the SQL was built: site, several-types mark, types,
      // day range, then the inner period. A piece added to one side has to be added to the other
      // at the same place.
      int at = 1;
      lines.Bind(at++, site);
      if (!which.every_line) {
        if (!which.event_types.empty()) {
          lines.Bind(at++, kSeveralEventTypes);
          for (const int type : which.event_types)
            lines.Bind(at++, type);
        }
        if (which.by_day) {
          lines.Bind(at, which.from_day).Bind(at + 1, which.to_day);
          at += 2;
        }
      }
      if (which.within)
        lines.Bind(at, which.within_from).Bind(at + 1, which.within_to);
      while (lines.Step()) {
        line.position = lines.Int(0);
        line.line = lines.Text(1);
        line.event_type = static_cast<int>(lines.Int(2));
        each(site, line);
      }
      // The statement is prepared once and run again for the next site, which requires a reset
      // before new values are bound.
      lines.Reset();
    }
  }

  // ---- for the reader ----
  sqlite3* db() const { return db_; }
  const fs::path& file() const { return file_; }
  void Execute(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    // The message is freed unused, because the cause is taken from the connection's error code;
    // sqlite3_free accepts null.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
      throw BookError(file_, CauseOf(sqlite3_extended_errcode(db_), db_));
  }
  // Usable in handlers and destructors: it throws nothing and ignores the result, so the first
  // error is the one reported. SQLite ends the transaction by itself after some failures, such as
  // a full disk; autocommit is then on again and there is nothing left to roll back.
  void Rollback() noexcept {
    if (!sqlite3_get_autocommit(db_))
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  static constexpr const char* kSelectSite =
      "SELECT id, name, address, contact, note, port, speed, created FROM sites";

  // Reads columns by number, so it fits only rows selected by kSelectSite; the two must be changed
  // together.
  static Site SiteOf(Statement& row) {
    Site site;
    site.id = row.Int(0);
    site.fields.name = row.Text(1);
    site.fields.address = row.Text(2);
    site.fields.contact = row.Text(3);
    site.fields.note = row.Text(4);
    site.fields.port = row.Text(5);
    site.fields.speed = static_cast<int>(row.Int(6));
    site.created = row.Text(7);
    return site;
  }

  static ErrorReport DuplicateName(std::string_view name) {
    return ErrorReport(Ru("Объект с именем '") + ToCp1251(name) + Ru("' уже есть в базе."));
  }

  // The lines of the chosen types (of the chosen days) of every chosen site
  // in one query: in their index they lie together by type and day, a few
  // pages for a month of one type however many sites the book has. Then by
  // site in the order chosen, and by position.
  void StreamTypesAtOnce(const std::vector<SiteId>& chosen, const SearchCandidates& which,
                         const std::function<void(SiteId, const HistoryLine&)>& each) {
    // The texts only of lines of several types, when a count needs no more.
    std::string sql = which.typed_text ? "SELECT site_id, position, line, kind"
                                       : "SELECT site_id, position, iif(kind = ?1, line, x''), kind";
    // INDEXED BY makes the statement fail to prepare if the index is missing, rather than fall
    // back to a slow plan. The index comes from the second schema step and holds every column used
    // here, so the table itself is not read.
    sql += " FROM history INDEXED BY history_kind_days WHERE kind IN (?1";
    int next = 2;
    for (std::size_t i = 0; i < which.event_types.size(); ++i)
      sql += ", ?" + std::to_string(next++);
    sql += ")";
    if (which.within) {
      sql += " AND day >= ?" + std::to_string(next) + " AND day <= ?" + std::to_string(next + 1);
    }
    Statement lines(db_, file_, sql.c_str());
    // ?1 is kSeveralEventTypes both in the IN list and in the iif() that decides which texts are
    // sent, then come the types and the two days: with two types, ?2 and ?3, then ?4 and ?5.
    int at = 1;
    lines.Bind(at++, kSeveralEventTypes);
    for (const int type : which.event_types)
      lines.Bind(at++, type);
    if (which.within)
      lines.Bind(at, which.within_from).Bind(at + 1, which.within_to);
    // Each chosen site's place in the order (its first, if given twice).
    std::unordered_map<SiteId, std::size_t> rank_of;
    rank_of.reserve(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i)
      rank_of.try_emplace(chosen[i], i);
    // One matching row, its text given as an offset into `pool`. A pointer would go stale when the
    // pool grows and moves.
    struct Found {
      std::size_t rank;
      LinePosition position;
      int kind;
      std::size_t start;  // the line in `pool`
      std::size_t size;
    };
    std::vector<Found> found;
    std::string pool;
    while (lines.Step()) {
      // The index is ordered by type and day, not by site, so rows of sites that were not chosen
      // turn up as well and are dropped here.
      const auto rank = rank_of.find(lines.Int(0));
      if (rank == rank_of.end())
        continue;
      const void* data = sqlite3_column_blob(lines.Raw(), 2);
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(lines.Raw(), 2));
      found.push_back({rank->second, lines.Int(1), static_cast<int>(lines.Int(3)), pool.size(), size});
      // A blank text has a null data pointer, which must not reach append.
      if (size != 0)
        pool.append(static_cast<const char*>(data), size);
    }
    // Rows arrive by type and day, so the promised order is made here, after all matches are in
    // memory and before the first is given out. A site has one line at a position, so no two
    // entries compare equal and a stable sort is not needed.
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
      return x.rank != y.rank ? x.rank < y.rank : x.position < y.position;
    });
    // Where each rank's lines begin in `found`.
    std::vector<std::size_t> first(chosen.size() + 1, found.size());
    // Going backwards, the last write for a rank is its smallest index. For entries of ranks 0, 0,
    // 2 and three sites, `first` becomes 0, 3, 2, 3.
    for (std::size_t i = found.size(); i-- > 0;)
      first[found[i].rank] = i;
    // A rank without lines takes the start of the next one, which makes its range empty: 0, 3, 2,
    // 3 becomes 0, 2, 2, 3, so rank 1 covers 2 up to 2. The extra last element closes the range of
    // the final rank.
    for (std::size_t r = chosen.size(); r-- > 0;)
      first[r] = std::min(first[r], first[r + 1]);
    HistoryLine line;
    for (const SiteId site : chosen) {
      // A site given twice finds the rank of its first place, so its lines are given again at the
      // second one.
      const std::size_t rank = rank_of[site];
      for (std::size_t i = first[rank]; i < first[rank + 1]; ++i) {
        line.position = found[i].position;
        line.line.assign(pool, found[i].start, found[i].size);
        line.event_type = found[i].kind;
        each(site, line);
      }
    }
  }

  std::size_t SiteCount() {
    Statement count(db_, file_, "SELECT count(*) FROM sites");
    count.Step();
    return static_cast<std::size_t>(count.Int(0));
  }

  // A site that does not exist gives an empty span at 0, not an error. The two columns are right
  // only because Apply rewrites them in the same transaction as the lines; code that touches
  // history rows elsewhere must do so too.
  HistorySpan SpanOf(SiteId site) {
    // Kept with the site: counting a million lines takes longer than a
    // whole sync into it.
    Statement span(db_, file_, "SELECT first_position, line_count FROM sites WHERE id = ?");
    span.Bind(1, site);
    HistorySpan result;
    if (span.Step()) {
      result.first = span.Int(0);
      result.count = span.Int(1);
    }
    return result;
  }

  std::string LineOf(SiteId site, LinePosition position) {
    Statement line(db_, file_, "SELECT line FROM history WHERE site_id = ? AND position = ?");
    line.Bind(1, site).Bind(2, position);
    return line.Step() ? line.Text(0) : std::string();
  }

  // The journal's bytes into its read's place, a piece at a time: a record
  // holding the whole journal is never made in memory.
  void WriteBlob(std::int64_t read_id, std::string_view bytes) {
    if (bytes.empty())
      return;
    sqlite3_blob* blob = nullptr;
    // Opened for writing (the 1) inside Store's transaction. This is not an UPDATE statement, so
    // the trigger that guards reads does not fire. SQLite refuses such writing to an indexed
    // column, so `journal` must stay out of the indexes.
    int rc = sqlite3_blob_open(db_, "main", "reads", "journal", read_id, 1, &blob);
    constexpr std::size_t kPiece = 1 << 20;
    // A journal of 2,500,000 bytes goes in pieces of 1,048,576, 1,048,576 and 402,848 bytes. The
    // loop stops at the first failed write.
    for (std::size_t at = 0; rc == SQLITE_OK && at < bytes.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, bytes.size() - at);
      rc = sqlite3_blob_write(blob, bytes.data() + at, static_cast<int>(n), static_cast<int>(at));
    }
    // Closed on failure too, which is harmless for a handle that was not opened. Closing can
    // report an error of its own; it counts only if none came before, so the first cause is kept.
    const int closed = sqlite3_blob_close(blob);
    if (rc == SQLITE_OK)
      rc = closed;
    if (rc != SQLITE_OK)
      throw BookError(file_, CauseOf(rc, db_));
  }

  // Must run inside Store's transaction. The new span is worked out from the stored one before
  // anything is written. Replaced rows are deleted before the new ones go in, as both may use the
  // same positions and (site_id, position) is the primary key.
  void Apply(SiteId site, const HistoryChange& change) {
    const ChangedSpan changed = SpanAfter(SpanOf(site), change);
    switch (change.kind) {
      case HistoryChange::kAll: {
        Statement clear(db_, file_, "DELETE FROM history WHERE site_id = ?");
        clear.Bind(1, site).Run();
        break;
      }
      case HistoryChange::kTail: {
        Statement cut(db_, file_, "DELETE FROM history WHERE site_id = ? AND position >= ?");
        cut.Bind(1, site).Bind(2, change.from).Run();
        break;
      }
      case HistoryChange::kHead: {
        Statement cut(db_, file_, "DELETE FROM history WHERE site_id = ? AND position < ?");
        cut.Bind(1, site).Bind(2, change.from).Run();
        break;
      }
    }
    const HistorySpan& next = changed.after;
    LinePosition at = changed.first_new;
    Statement keep(db_, file_,
                   "UPDATE sites SET first_position = ?, line_count = ? WHERE id = ?");
    keep.Bind(1, next.first).Bind(2, next.count).Bind(3, site).Run();
    Statement insert(db_, file_,
                     "INSERT INTO history (site_id, position, day, kind, line) "
                     "VALUES (?, ?, ?, ?, ?)");
    // Day and type are worked out once, here, and searches rely on the stored columns. A change to
    // EventDayNumber or EventTypeOfLine does not reach lines already kept; those would need a
    // schema step to refresh them.
    for (std::size_t i = 0; i < change.count; ++i) {
      const std::string_view line = change.line_at(i);
      insert.Bind(1, site).Bind(2, at++).Bind(3, EventDayNumber(line));
      // The line is bound without a copy, so the view from line_at(i) has to stay valid until the
      // Run below.
      insert.Bind(4, EventTypeOfLine(line)).BindKeptBytes(5, line);
      insert.Run();
    }
  }

  void Open(BookMaking making);
  int UserVersion();
  // What Open learns about the file before it writes anything. `version` is left at 0 for a file
  // that is neither empty nor a book, and `wal` at false when the questions were asked one by one.
  struct FileState {
    bool empty = false;
    bool book = false;  // the marker table says so
    int version = 0;    // the schema's
    bool wal = false;   // in write-ahead mode already
  };
  FileState StateOfFile();

  fs::path file_;
  sqlite3* db_ = nullptr;
};

// Lives inside one read transaction on the book's own connection, so lines, span and revision
// agree however long the decision takes. It refers to the book and must be destroyed first; while
// it lives, the book cannot begin another transaction.
class SqliteHistoryReader final : public HistoryReader {
 public:
  SqliteHistoryReader(SqliteBook& book, SiteId site)
      : book_(book),
        site_(site),
        line_(book.db(), book.file(),
              "SELECT line FROM history WHERE site_id = ? AND position = ?"),
        find_(book.db(), book.file(),
              "SELECT min(position) FROM history WHERE site_id = ? AND line = ?") {
    // A plain BEGIN fixes nothing yet: the view is taken by the first SELECT, the one for the
    // revision. The span and all later lines then come from that same state.
    book_.Execute("BEGIN");
    try {
      Statement revision(book.db(), book.file(), "SELECT revision FROM sites WHERE id = ?");
      revision.Bind(1, site);
      if (!revision.Step())
        throw ErrorReport(Ru("Объект удален из базы другой программой."));
      revision_ = revision.Int(0);
      Statement span(book.db(), book.file(),
                     "SELECT first_position, line_count FROM sites WHERE id = ?");
      span.Bind(1, site);
      span.Step();
      span_.first = span.Int(0);
      span_.count = span.Int(1);
    } catch (...) {
      // The destructor does not run when a constructor throws, so the transaction has to be ended
      // here.
      book_.Rollback();
      throw;
    }
  }
  // Nothing was written, so rolling back only ends the view.
  ~SqliteHistoryReader() override { book_.Rollback(); }

  std::int64_t Revision() override { return revision_; }
  HistorySpan Span() override { return span_; }
  // A position outside the history gives an empty string. The text is copied before the reset,
  // which takes the column's memory away.
  std::string LineAt(LinePosition position) override {
    line_.Bind(1, site_).Bind(2, position);
    std::string text = line_.Step() ? line_.Text(0) : std::string();
    line_.Reset();
    return text;
  }
  std::optional<LinePosition> FirstPositionOf(std::string_view line) override {
    // Bound as bytes because the column holds blobs: in SQLite a text value and a blob are never
    // equal, even with the same bytes, so a text binding would find nothing.
    find_.Bind(1, site_).BindBytes(2, line);
    std::optional<LinePosition> found;
    // min() gives one row even when nothing matches, with NULL in it, so the test for NULL is what
    // tells "not found".
    if (find_.Step() && !find_.IsNull(0))
      found = find_.Int(0);
    find_.Reset();
    return found;
  }

 private:
  SqliteBook& book_;
  SiteId site_;
  Statement line_;
  Statement find_;
  std::int64_t revision_ = 0;
  HistorySpan span_;
};

std::unique_ptr<HistoryReader> SqliteBook::ReadHistory(SiteId site) {
  return std::make_unique<SqliteHistoryReader>(*this, site);
}

int SqliteBook::UserVersion() {
  Statement version(db_, file_, "PRAGMA user_version");
  version.Step();
  return static_cast<int>(version.Int(0));
}

SqliteBook::FileState SqliteBook::StateOfFile() {
  // A book tells all in one statement (the first one reads the schema);
  // any other file (no marker table, say) is asked question by question.
  {
    Statement all(db_, file_,
                  "SELECT (SELECT count(*) FROM sqlite_master), "
                  "(SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                  "name = 'journex_book'), "
                  "(SELECT value FROM journex_book WHERE key = 'kind'), "
                  "(SELECT user_version FROM pragma_user_version), "
                  "(SELECT journal_mode FROM pragma_journal_mode)",
                  std::nothrow);
    // Naming journex_book makes the statement impossible to prepare for a file without that table.
    // This is the expected path for a new file, not an error, and the single questions below take
    // over.
    if (all.Prepared()) {
      all.Step();
      FileState state;
      state.empty = all.Int(0) == 0;
      state.book = all.Int(1) == 1 && !all.IsNull(2) && all.Text(2) == kBookKind;
      state.version = static_cast<int>(all.Int(3));
      state.wal = all.Text(4) == "wal";
      return state;
    }
  }
  FileState state;
  {
    Statement tables(db_, file_, "SELECT count(*) FROM sqlite_master");
    tables.Step();
    state.empty = tables.Int(0) == 0;
  }
  if (!state.empty) {
    {
      Statement marked(db_, file_,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                       "name = 'journex_book'");
      marked.Step();
      state.book = marked.Int(0) == 1;
    }
    // The name of the table alone is not enough: the 'kind' row must hold the book's mark as well.
    if (state.book) {
      Statement kind(db_, file_, "SELECT value FROM journex_book WHERE key = 'kind'");
      state.book = kind.Step() && kind.Text(0) == kBookKind;
    }
    if (!state.book)
      return state;
  }
  state.version = UserVersion();
  return state;
}

// Runs from the constructor, in a fixed order: find the file, open it, learn what it is, refuse
// what is no book or too new, and only then write to it.
void SqliteBook::Open(BookMaking making) {
  std::error_code ec;
  const bool missing = !fs::exists(file_, ec) && !ec;
  if (missing && making == BookMaking::kNever)
    throw BookError(file_,
                    Ru("файл не найден; база создается, когда в нее добавлен первый объект"));
  // A file of zero length counts as new, like a missing one. If its size cannot be read, file_size
  // gives its largest value and the file is treated as existing.
  const bool fresh = missing || fs::file_size(file_, ec) == 0;
  // A failure to make the folders is not reported here; opening the file then fails and tells the
  // cause.
  if (fresh && file_.has_parent_path())
    fs::create_directories(file_.parent_path(), ec);
  const std::string name = Utf8FromPath(file_);
  SetUpSqlite();
  // A book is used by one thread at a time (its transactions are its
  // own), so the connection takes no lock of its own at every call.
  int rc = sqlite3_open_v2(
      name.c_str(), &db_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (fresh ? SQLITE_OPEN_CREATE : 0), nullptr);
  // An existing file that cannot be opened for writing is tried again for reading, so that a book
  // can at least be consulted. SQLite usually hands out a connection even when opening fails, so
  // it is closed before the pointer is used again.
  if (rc != SQLITE_OK && !fresh) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (rc != SQLITE_OK) {
    // Taken from the code alone, before the connection is closed.
    const std::string cause = CauseOf(rc, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw BookError(file_, cause);
  }
  sqlite3_extended_result_codes(db_, 1);
  // In milliseconds: a statement that meets another program's lock keeps trying for up to a minute
  // before it reports the book as busy.
  sqlite3_busy_timeout(db_, 60000);
  // Off by default and set per connection, not kept in the file. SQLite ignores it inside a
  // transaction, so it comes before any BEGIN.
  Execute("PRAGMA foreign_keys = ON");

  // What the file is, found without writing to it.
  try {
    const FileState state = StateOfFile();
    const bool empty = state.empty;
    const int version = state.version;
    if (!empty && !state.book)
      throw BookError(file_, Ru("файл не является базой объектов"));
    if (version > kSqliteBookSchema) {
      throw BookError(file_, Ru("база создана более новой версией программы (версия схемы ") +
                                 Decimal(version) + ")");
    }
    // Everything below writes, so a read-only book must already be complete: an empty file or an
    // older schema cannot be brought up to date and is refused, and a current one is used as it
    // is.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      if (empty)
        throw BookError(file_, Ru("база доступна только для чтения"));
      if (version < kSqliteBookSchema)
        throw BookError(file_, Ru("база доступна только для чтения"));
      return;
    }
    // A book in write-ahead mode stays so (the mode is kept in the file);
    // set only where it is not yet.
    if (!state.wal)
      Execute("PRAGMA journal_mode = WAL");
    // Syncs the write-ahead log at each commit, so that a stored read survives a loss of power. It
    // belongs to the connection and is set at every writable opening, unlike the journal mode.
    Execute("PRAGMA synchronous = FULL");
    if (version < kSqliteBookSchema) {
      // The version is read again once the lock is held. From version 0 both steps run, from 1
      // only kMigrations[1], and if another program has just finished, none. The journal mode is
      // set earlier because it cannot be switched to write-ahead inside a transaction.
      Execute("BEGIN IMMEDIATE");
      try {
        // Another program may have made it meanwhile.
        for (int v = UserVersion(); v < kSqliteBookSchema; ++v)
          Execute(kMigrations[v]);
        Execute(("PRAGMA user_version = " + std::to_string(kSqliteBookSchema)).c_str());
        Execute("COMMIT");
      } catch (...) {
        Rollback();
        throw;
      }
    }
  } catch (...) {
    // The book's destructor does not run when its constructor throws, so the connection is closed
    // here.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

}  // namespace

std::unique_ptr<SiteBook> OpenSqliteBook(const fs::path& file, BookMaking making) {
  return std::make_unique<SqliteBook>(file, making);
}

}  // namespace journex
