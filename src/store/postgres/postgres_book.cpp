#include "store/postgres/postgres_book.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "filter/filter_engine.hpp"
#include "store/postgres/libpq_calls.hpp"

namespace journex {
namespace {

constexpr const char* kBookKind = "journex site book";

// The schema, one step per version: step i makes version i + 1 of version i.
// The same tables and columns as the SQLite book; texts are text (UTF-8),
// journal bytes and event lines bytea.
const char* const kMigrations[] = {
    // 1: sites, their reads (never changed) and their histories.
    R"sql(
CREATE TABLE journex_book (key text PRIMARY KEY, value text NOT NULL);
INSERT INTO journex_book (key, value) VALUES ('kind', 'journex site book'), ('schema', '0');
CREATE TABLE sites (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL UNIQUE,
  address text NOT NULL,
  contact text NOT NULL,
  note text NOT NULL,
  port text NOT NULL,
  speed integer NOT NULL,
  created text NOT NULL,
  revision bigint NOT NULL DEFAULT 0,
  first_position bigint NOT NULL DEFAULT 0,
  line_count bigint NOT NULL DEFAULT 0
);
CREATE TABLE reads (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  site_id bigint NOT NULL REFERENCES sites (id) ON DELETE CASCADE,
  read_at text NOT NULL,
  user_name text NOT NULL,
  machine text NOT NULL,
  source text NOT NULL,
  events bigint NOT NULL,
  outcome integer NOT NULL,
  sync_case integer NOT NULL,
  message bytea NOT NULL,
  journal bytea NOT NULL
);
CREATE INDEX reads_of_site ON reads (site_id, id);
-- A journal compressed by LZ4 where the server has it: several times
-- quicker to store than the default.
DO $$
BEGIN
  ALTER TABLE reads ALTER COLUMN journal SET COMPRESSION lz4;
EXCEPTION WHEN feature_not_supported OR invalid_parameter_value THEN NULL;
END $$;
CREATE FUNCTION journex_read_never_changes() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'a read is never changed' USING ERRCODE = 'insufficient_privilege';
END $$;
CREATE TRIGGER reads_never_change BEFORE UPDATE ON reads
  FOR EACH ROW EXECUTE FUNCTION journex_read_never_changes();
-- A site's history is what its reads make: a site's removal takes it in
-- the same transaction (RemoveSite), and a million lines are written
-- without a foreign-key check each.
CREATE TABLE history (
  site_id bigint NOT NULL,
  position bigint NOT NULL,
  day integer NOT NULL,
  kind integer NOT NULL,
  line bytea NOT NULL,
  PRIMARY KEY (site_id, position)
);
CREATE INDEX history_lines ON history (site_id, line);
CREATE INDEX history_kinds ON history (site_id, kind);
CREATE INDEX history_days ON history (site_id, day);
)sql",
    // 2: one type's lines of one period lie together, with their text, for a
    // search over many sites.
    R"sql(
CREATE INDEX history_kind_days ON history (kind, day, site_id, position) INCLUDE (line);
)sql",
};
static_assert(std::size(kMigrations) == kPostgresBookSchema);

// The roles and their rights on the book in the current schema; run again,
// it changes nothing. Technicians read everything, add sites and reads and
// change histories (and the revision that counts the changes, and the
// history's span kept with the site);
// administrators also rename and remove sites. Nobody is given UPDATE or
// DELETE on reads: a site's removal takes its reads by the owner's cascade.
constexpr const char* kRoles = R"sql(
DO $$
BEGIN
  BEGIN
    CREATE ROLE journex_technician NOLOGIN;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
  END;
  BEGIN
    CREATE ROLE journex_admin NOLOGIN;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
  END;
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO journex_technician, journex_admin',
                 current_database());
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO journex_technician, journex_admin',
                 current_schema());
END $$;
REVOKE ALL ON journex_book, sites, reads, history FROM PUBLIC;
REVOKE ALL ON journex_book, sites, reads, history FROM journex_technician, journex_admin;
GRANT SELECT ON journex_book, sites, reads, history TO journex_technician, journex_admin;
GRANT INSERT ON sites, reads TO journex_technician, journex_admin;
GRANT UPDATE (revision, first_position, line_count) ON sites TO journex_technician, journex_admin;
GRANT INSERT, UPDATE, DELETE ON history TO journex_technician, journex_admin;
GRANT UPDATE (name), DELETE ON sites TO journex_admin;
REVOKE UPDATE, DELETE, TRUNCATE ON reads FROM journex_technician, journex_admin;
CREATE OR REPLACE FUNCTION journex_grant(who text, role text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF role NOT IN ('journex_technician', 'journex_admin') THEN
    RAISE EXCEPTION 'no such book role: %', role;
  END IF;
  EXECUTE format('REVOKE journex_technician, journex_admin FROM %I', who);
  EXECUTE format('GRANT %I TO %I', role, who);
END $$;
REVOKE ALL ON FUNCTION journex_grant(text, text) FROM PUBLIC;
)sql";

// ---- messages ----

std::string Cp1251(const char* utf8) {
  std::string text = utf8 != nullptr ? utf8 : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  // The first line of libpq's message is the cause; the rest are details.
  const std::size_t newline = text.find('\n');
  if (newline != std::string::npos)
    text.resize(newline);
  return ToCp1251(text);
}

std::string CauseOfState(std::string_view state, const char* message) {
  const std::string_view cls = state.substr(0, std::min<std::size_t>(2, state.size()));
  if (cls == "08" || state == "57P01" || state == "57P02" || state == "57P03")
    return Ru("связь с сервером прервана, изменение не сохранено");
  if (state == "42501")
    return Ru("нет прав на это действие (") + Cp1251(message) + ")";
  if (state == "28P01" || state == "28000")
    return Ru("сервер не принял имя или пароль (") + Cp1251(message) + ")";
  if (state == "3D000")
    return Ru("на сервере нет такой базы (") + Cp1251(message) + ")";
  if (state == "53100")
    return Ru("нет места на диске сервера");
  if (state == "25006")
    return Ru("база доступна только для чтения");
  if (state == "57014")
    return Ru("сервер прервал запрос по времени");
  return Cp1251(message);
}

// The conninfo string or URI without anything that could be a password.
std::string ShownLocation(PGconn* conn, const std::string& location) {
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    std::string shown = "postgresql://";
    shown += PQuser(conn);
    shown += "@";
    const char* host = PQhost(conn);
    shown += host != nullptr && host[0] != '/' ? host : "localhost";
    shown += ":";
    shown += PQport(conn);
    shown += "/";
    shown += PQdb(conn);
    return shown;
  }
  // Before a connection: what the user gave, with a password in a URI cut.
  std::string shown = location;
  const std::size_t scheme = shown.find("://");
  const std::size_t at = shown.find('@');
  if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
    const std::size_t colon = shown.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at)
      shown.erase(colon, at - colon);
  }
  const std::size_t password = shown.find("password=");
  if (password != std::string::npos) {
    std::size_t end = shown.find_first_of(" &", password);
    if (end == std::string::npos)
      end = shown.size();
    shown.replace(password, end - password, "password=***");
  }
  return shown;
}

ErrorReport BookError(const std::string& name, const std::string& cause) {
  return ErrorReport(Ru("Ошибка базы объектов ") + ToCp1251(name) + ": " + cause + ".");
}

// ---- values ----

std::int64_t BigEndian(const char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  if (size == 4)
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (size == 2)
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int64_t>(value);
}

void PutBigEndian(std::string& out, std::uint64_t value, int size) {
  for (int i = size - 1; i >= 0; --i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A query's values: numbers and texts as text, bytes as binary.
class Params {
 public:
  Params& Int(std::int64_t value) {
    owned_.push_back(std::make_unique<std::string>(std::to_string(value)));
    return Add(*owned_.back(), 0);
  }
  Params& Text(std::string_view text) {
    owned_.push_back(std::make_unique<std::string>(text));
    return Add(*owned_.back(), 0);
  }
  // Bytes that stay in place until the query has run.
  Params& Bytes(std::string_view bytes) { return Add(bytes, 1); }
  // A value in the server's binary form (an array), kept here.
  Params& Binary(std::string bytes) {
    owned_.push_back(std::make_unique<std::string>(std::move(bytes)));
    return Add(*owned_.back(), 1);
  }

  int Count() const { return static_cast<int>(values_.size()); }
  const char* const* Values() const { return values_.data(); }
  const int* Lengths() const { return lengths_.data(); }
  const int* Formats() const { return formats_.data(); }

 private:
  Params& Add(std::string_view bytes, int format) {
    values_.push_back(bytes.empty() ? "" : bytes.data());
    lengths_.push_back(static_cast<int>(bytes.size()));
    formats_.push_back(format);
    return *this;
  }
  std::vector<std::unique_ptr<std::string>> owned_;
  std::vector<const char*> values_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

// A result in binary form, freed with it.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int Rows() const { return PQntuples(result_); }
  bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::int64_t Int(int row, int column) const {
    if (IsNull(row, column))
      return 0;
    return BigEndian(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
  }
  std::string Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  PGresult* Raw() const { return result_; }

 private:
  PGresult* result_;
};

// Values in the server's binary form, each its length and its bytes: the
// fields of a binary COPY's rows and the elements of a binary array alike.
class BinaryValues {
 public:
  void Int64(std::int64_t value) {
    PutBigEndian(data_, 8, 4);
    PutBigEndian(data_, static_cast<std::uint64_t>(value), 8);
  }
  void Int32(std::int32_t value) {
    PutBigEndian(data_, 4, 4);
    PutBigEndian(data_, static_cast<std::uint32_t>(value), 4);
  }
  void Bytes(std::string_view bytes) {
    PutBigEndian(data_, bytes.size(), 4);
    data_.append(bytes);
  }

 protected:
  std::string data_;
};

// The "COPY ... FROM STDIN (FORMAT binary)" stream's bytes.
class BinaryCopy : public BinaryValues {
 public:
  BinaryCopy() {
    static const char kSignature[] = "PGCOPY\n\377\r\n";
    data_.append(kSignature, 11);
    PutBigEndian(data_, 0, 4);  // flags
    PutBigEndian(data_, 0, 4);  // header extension
  }
  void Row(int fields) { PutBigEndian(data_, static_cast<std::uint64_t>(fields), 2); }
  std::string& Data() { return data_; }
  static std::string Trailer() {
    std::string end;
    PutBigEndian(end, 0xFFFF, 2);
    return end;
  }
};

// A one-dimensional array in the server's binary form, its elements of
// type `element` (an OID of pg_type) added by Int32 or Bytes.
class BinaryArray : public BinaryValues {
 public:
  static constexpr int kInt32 = 23;  // integer
  static constexpr int kBytes = 17;  // bytea

  BinaryArray(int element, std::size_t count) {
    PutBigEndian(data_, 1, 4);  // dimensions
    PutBigEndian(data_, 0, 4);  // no NULLs
    PutBigEndian(data_, static_cast<std::uint64_t>(element), 4);
    PutBigEndian(data_, count, 4);
    PutBigEndian(data_, 1, 4);  // the first index
  }
  std::string Take() { return std::move(data_); }
};

// ---- the connection ----

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

PGconn* Connect(const std::string& location, const char* password) {
  // The location's own settings win over the defaults before it; the text
  // encoding after it is the program's own.
  std::vector<const char*> keys{"connect_timeout", "application_name", "dbname"};
  std::vector<const char*> values{"15", "journex", location.c_str()};
  keys.push_back("client_encoding");
  values.push_back("UTF8");
  if (password != nullptr) {
    keys.push_back("password");
    values.push_back(password);
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  const LibpqWarmUp warm_up;
  return PQconnectdbParams(keys.data(), values.data(), 1);
}

class Connection {
 public:
  Connection(const std::string& location, const PasswordQuestion& ask_password) {
    conn_ = Connect(location, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK && PQconnectionNeedsPassword(conn_) && ask_password) {
      std::string prompt = Environment("PGUSER");
      const char* user = PQuser(conn_);
      if (user != nullptr && user[0] != '\0')
        prompt = user;
      prompt += "@" + ShownLocation(nullptr, location);
      std::optional<std::string> password = ask_password(prompt);
      if (password) {
        PQfinish(conn_);
        conn_ = Connect(location, password->c_str());
        // Not kept: the answer is overwritten before it is let go.
        std::fill(password->begin(), password->end(), '\0');
      }
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The server reached but the login refused (a wrong password, a
      // database that is not there) is told apart from no connection.
      const char* kind = PQconnectionNeedsPassword(conn_) ? "сервер требует пароль ("
                         : PQconnectionUsedPassword(conn_) ? "сервер отказал во входе ("
                                                           : "нет связи с сервером (";
      const std::string cause = Ru(kind) + Cp1251(PQerrorMessage(conn_)) + ")";
      PQfinish(conn_);
      conn_ = nullptr;
      throw BookError(ShownLocation(nullptr, location), cause);
    }
    name_ = ShownLocation(conn_, location);
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Name() const { return name_; }
  PGconn* Raw() const { return conn_; }

  Result Run(const char* sql, const Params& params = {}) {
    Result result(PQexecParams(conn_, sql, params.Count(), nullptr, params.Values(),
                               params.Lengths(), params.Formats(), 1));
    Check(result, sql);
    return result;
  }
  // Several statements, no values.
  void Script(const char* sql) { Check(Result(PQexec(conn_, sql)), sql); }

  // Statements sent together and answered together, one trip to the
  // server (libpq's pipeline mode): their results in order. The first
  // that fails is reported as Run reports it; the server skips the rest
  // (and a transaction begun among them is then to be rolled back).
  struct Statement {
    // Takes the values (a chain of Params' calls gives them as a reference).
    Statement(const char* text, Params& values) : sql(text), params(std::move(values)) {}
    Statement(const char* text, Params&& values) : sql(text), params(std::move(values)) {}
    const char* sql;
    Params params;
  };
  std::vector<Result> Batch(const std::vector<Statement>& statements) {
    if (PQenterPipelineMode(conn_) != 1)
      throw Broken();
    for (const Statement& s : statements) {
      if (PQsendQueryParams(conn_, s.sql, s.params.Count(), nullptr, s.params.Values(),
                            s.params.Lengths(), s.params.Formats(), 1) != 1)
        break;  // the ones sent are answered, the batch is short
    }
    std::vector<Result> results;
    if (PQpipelineSync(conn_) == 1) {
      // Each statement's result, then the end of the batch; nothing twice
      // in a row when the connection is gone.
      bool ended = false;
      for (;;) {
        PGresult* result = PQgetResult(conn_);
        if (result == nullptr) {
          if (ended || PQstatus(conn_) != CONNECTION_OK)
            break;
          ended = true;
          continue;
        }
        ended = false;
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
          PQclear(result);
          break;
        }
        results.emplace_back(result);
      }
    }
    PQexitPipelineMode(conn_);
    for (std::size_t i = 0; i < results.size() && i < statements.size(); ++i)
      Check(results[i], statements[i].sql);
    if (results.size() < statements.size())
      throw Broken();
    return results;
  }

  // Rows sent by "COPY ... FROM STDIN (FORMAT binary)".
  void CopyIn(const char* sql, const std::function<void(BinaryCopy&)>& rows) {
    {
      Result start(PQexec(conn_, sql));
      if (PQresultStatus(Raw(start)) != PGRES_COPY_IN)
        Check(start, sql);
    }
    BinaryCopy copy;
    try {
      rows(copy);
      copy.Data() += BinaryCopy::Trailer();
      const std::string& data = copy.Data();
      if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1)
        throw Broken();
    } catch (...) {
      PQputCopyEnd(conn_, "abandoned");
      Drain();
      throw;
    }
    if (PQputCopyEnd(conn_, nullptr) != 1)
      throw Broken();
    Result end(PQgetResult(conn_));
    Check(end, sql);
    Drain();
  }
  // What a BinaryCopy holds grows until this sends it (every megabyte).
  void Send(BinaryCopy& copy) {
    std::string& data = copy.Data();
    if (data.size() < (1u << 20))
      return;
    if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1)
      throw Broken();
    data.clear();
  }

  void Rollback() noexcept {
    if (conn_ != nullptr && PQtransactionStatus(conn_) != PQTRANS_IDLE &&
        PQstatus(conn_) == CONNECTION_OK)
      PQclear(PQexec(conn_, "ROLLBACK"));
  }

  ErrorReport Error(const std::string& cause) const { return BookError(name_, cause); }

 private:
  static PGresult* Raw(const Result& result) { return result.Raw(); }
  ErrorReport Broken() const {
    if (PQstatus(conn_) != CONNECTION_OK)
      return Error(Ru("связь с сервером прервана, изменение не сохранено"));
    return Error(Cp1251(PQerrorMessage(conn_)));
  }
  void Drain() {
    while (PGresult* more = PQgetResult(conn_))
      PQclear(more);
  }
  void Check(const Result& result, const char*) {
    PGresult* raw = Raw(result);
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN)
      return;
    if (PQstatus(conn_) != CONNECTION_OK)
      throw Error(Ru("связь с сервером прервана, изменение не сохранено"));
    const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
    // The server's own sentence, without its "ERROR:" and details.
    const char* primary = raw != nullptr ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw Failure(state != nullptr ? state : "",
                  Error(CauseOfState(state != nullptr ? state : "",
                                     primary != nullptr ? primary : PQerrorMessage(conn_))));
  }

 public:
  // An error report that remembers the server's state code.
  struct Failure : ErrorReport {
    Failure(std::string code, const ErrorReport& report)
        : ErrorReport(report), state(std::move(code)) {}
    std::string state;
  };

 private:
  PGconn* conn_ = nullptr;
  std::string name_;
};


// Runs `work` in a transaction; rolls back when it throws.
template <typename Work>
auto InTransaction(Connection& c, const char* begin, Work&& work) {
  c.Script(begin);
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      c.Script("COMMIT");
    } else {
      auto value = work();
      c.Script("COMMIT");
      return value;
    }
  } catch (...) {
    c.Rollback();
    throw;
  }
}

int SchemaOf(Connection& c, bool& has_book) {
  Result table(c.Run("SELECT to_regclass('journex_book') IS NOT NULL"));
  has_book = table.Text(0, 0) == std::string(1, '\1');
  if (!has_book) {
    Result any(c.Run(
        "SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
        "AND relname IN ('sites', 'reads', 'history')"));
    if (any.Int(0, 0) != 0)
      throw c.Error(Ru("в базе сервера не база объектов"));
    return 0;
  }
  Result kind(c.Run("SELECT value FROM journex_book WHERE key = 'kind'"));
  if (kind.Rows() != 1 || kind.Text(0, 0) != kBookKind)
    throw c.Error(Ru("в базе сервера не база объектов"));
  Result version(c.Run("SELECT value FROM journex_book WHERE key = 'schema'"));
  return version.Rows() == 1 ? std::stoi(version.Text(0, 0)) : 0;
}

// SchemaOf for a book being opened, in one trip where the book is there;
// a table that is not there is looked for as SchemaOf does.
int OpenedSchema(Connection& c, bool& has_book) {
  try {
    Result book(c.Run("SELECT key, value FROM journex_book WHERE key IN ('kind', 'schema')"));
    std::string kind;
    int version = 0;
    for (int row = 0; row < book.Rows(); ++row) {
      if (book.Text(row, 0) == "kind")
        kind = book.Text(row, 1);
      else
        version = std::stoi(book.Text(row, 1));
    }
    if (kind != kBookKind)
      throw c.Error(Ru("в базе сервера не база объектов"));
    has_book = true;
    return version;
  } catch (const Connection::Failure& failure) {
    if (failure.state != "42P01")  // undefined_table
      throw;
  }
  return SchemaOf(c, has_book);
}

// Makes or migrates the schema; true when it changed anything.
void MakeSchema(Connection& c) {
  InTransaction(c, "BEGIN", [&] {
    // One program at a time, the others then see its work.
    c.Run("SELECT pg_advisory_xact_lock(7236891504)");
    bool has_book = false;
    const int version = SchemaOf(c, has_book);
    if (version > kPostgresBookSchema)
      throw c.Error(Ru("база создана более новой версией программы (версия схемы ") +
                    Decimal(version) + ")");
    for (int v = version; v < kPostgresBookSchema; ++v)
      c.Script(kMigrations[v]);
    if (version < kPostgresBookSchema)
      c.Run("UPDATE journex_book SET value = $1 WHERE key = 'schema'",
            Params().Int(kPostgresBookSchema));
  });
}

class PostgresBook;

// Lines of a history at consecutive positions from `first`, fetched at once.
struct LineWindow {
  LinePosition first = 0;
  std::vector<std::string> lines;
  bool Holds(LinePosition position) const {
    return position >= first && position < first + static_cast<LinePosition>(lines.size());
  }
  const std::string& At(LinePosition position) const {
    return lines[static_cast<std::size_t>(position - first)];
  }
};

class PostgresHistoryReader final : public HistoryReader {
 public:
  PostgresHistoryReader(Connection& c, SiteId site);
  ~PostgresHistoryReader() override { c_.Rollback(); }
  std::int64_t Revision() override { return revision_; }
  HistorySpan Span() override { return span_; }
  // Lines come a window at a time: a decision reads runs of neighbouring
  // lines, and each trip to the server costs more than a few hundred lines.
  // Both ends of the history, which every decision reads first, come with
  // the span.
  std::string LineAt(LinePosition position) override {
    if (position < span_.first || position > span_.Last())
      return {};
    for (const LineWindow* window : {&head_, &tail_, &window_}) {
      if (window->Holds(position))
        return window->At(position);
    }
    const LinePosition first = std::max(span_.first, position - kBehind);
    const LinePosition last = std::min(span_.Last(), position + kAhead);
    Result lines(c_.Run(
        "SELECT position, line FROM history WHERE site_id = $1 AND position >= $2 AND "
        "position <= $3 ORDER BY position",
        Params().Int(site_).Int(first).Int(last)));
    window_.first = first;
    window_.lines.assign(static_cast<std::size_t>(last - first + 1), std::string());
    for (int row = 0; row < lines.Rows(); ++row)
      window_.lines[static_cast<std::size_t>(lines.Int(row, 0) - first)] = lines.Text(row, 1);
    return window_.At(position);
  }
  // Asked again for the same line (a decision does), answered from here.
  std::optional<LinePosition> FirstPositionOf(std::string_view line) override {
    const auto known = found_.find(std::string(line));
    if (known != found_.end())
      return known->second;
    Result found(c_.Run("SELECT min(position) FROM history WHERE site_id = $1 AND line = $2",
                        Params().Int(site_).Bytes(line)));
    std::optional<LinePosition> at;
    if (found.Rows() == 1 && !found.IsNull(0, 0))
      at = found.Int(0, 0);
    found_.emplace(std::string(line), at);
    return at;
  }

 private:
  static constexpr LinePosition kBehind = 64;
  static constexpr LinePosition kAhead = 1023;
  static constexpr LinePosition kEnds = 64;
  Connection& c_;
  SiteId site_;
  std::int64_t revision_ = 0;
  HistorySpan span_;
  LineWindow head_, tail_, window_;
  std::map<std::string, std::optional<LinePosition>, std::less<>> found_;
};

// Kept with the site: counting a million lines takes longer than a whole
// sync into it.
HistorySpan SpanOf(Connection& c, SiteId site) {
  Result span(c.Run("SELECT first_position, line_count FROM sites WHERE id = $1",
                    Params().Int(site)));
  HistorySpan result;
  if (span.Rows() == 1) {
    result.first = span.Int(0, 0);
    result.count = span.Int(0, 1);
  }
  return result;
}

PostgresHistoryReader::PostgresHistoryReader(Connection& c, SiteId site) : c_(c), site_(site) {
  try {
    // The snapshot, the site's revision and span, and the lines at either
    // end: one trip.
    std::vector<Connection::Statement> batch;
    batch.push_back({"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", Params()});
    batch.push_back(
        {"SELECT s.revision, s.first_position, s.line_count, h.position, h.line FROM sites s "
         "LEFT JOIN history h ON h.site_id = s.id AND ((h.position >= s.first_position AND "
         "h.position < s.first_position + $2) OR (h.position >= s.first_position + s.line_count "
         "- $2 AND h.position < s.first_position + s.line_count)) WHERE s.id = $1",
         Params().Int(site).Int(kEnds)});
    const std::vector<Result> results = c_.Batch(batch);
    const Result& rows = results[1];
    if (rows.Rows() == 0)
      throw ErrorReport(Ru("Объект удален из базы другой программой."));
    revision_ = rows.Int(0, 0);
    span_.first = rows.Int(0, 1);
    span_.count = rows.Int(0, 2);
    if (!span_.Empty()) {
      head_.first = span_.first;
      head_.lines.resize(static_cast<std::size_t>(std::min(kEnds, span_.count)));
      tail_.first = span_.Last() + 1 - std::min(kEnds, span_.count);
      tail_.lines.resize(head_.lines.size());
      for (int row = 0; row < rows.Rows(); ++row) {
        if (rows.IsNull(row, 3))
          continue;
        const LinePosition position = rows.Int(row, 3);
        for (LineWindow* window : {&head_, &tail_}) {
          if (window->Holds(position))
            window->lines[static_cast<std::size_t>(position - window->first)] = rows.Text(row, 4);
        }
      }
    }
  } catch (...) {
    c_.Rollback();
    throw;
  }
}

class PostgresBook final : public SiteBook {
 public:
  PostgresBook(const std::string& location, const PasswordQuestion& ask_password, BookMaking making)
      : c_(location, ask_password) {
    bool has_book = false;
    const int version = OpenedSchema(c_, has_book);
    if (!has_book && making == BookMaking::kNever)
      throw c_.Error(
          Ru("в базе сервера нет базы объектов; ее создает команда db init или "
             "первая команда site add"));
    if (version > kPostgresBookSchema)
      throw c_.Error(Ru("база создана более новой версией программы (версия схемы ") +
                     Decimal(version) + ")");
    if (version < kPostgresBookSchema) {
      try {
        MakeSchema(c_);
      } catch (const Connection::Failure& failure) {
        if (failure.state != "42501")
          throw;
        throw c_.Error(has_book ? Ru("схема базы устарела; администратор сервера обновит ее "
                                     "командой db init")
                                : Ru("на сервере нет базы объектов; администратор сервера "
                                     "создаст ее командой db init"));
      }
    }
  }

  std::string Name() const override { return c_.Name(); }

  SiteId AddSite(const SiteFields& f) override {
    if (f.name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    Result added(c_.Run(
        "INSERT INTO sites (name, address, contact, note, port, speed, created) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (name) DO NOTHING RETURNING id",
        Params()
            .Text(f.name)
            .Text(f.address)
            .Text(f.contact)
            .Text(f.note)
            .Text(f.port)
            .Int(f.speed)
            .Text(NowText())));
    if (added.Rows() == 0)
      throw DuplicateName(f.name);
    return added.Int(0, 0);
  }

  std::optional<Site> FindSite(std::string_view name) override {
    Result found(c_.Run((std::string(kSelectSite) + " WHERE name = $1").c_str(),
                        Params().Text(name)));
    if (found.Rows() == 0)
      return std::nullopt;
    return SiteOf(found, 0);
  }

  std::vector<Site> Sites() override {
    // By the names' bytes, as the file book orders them.
    Result all(c_.Run((std::string(kSelectSite) + " ORDER BY name COLLATE \"C\"").c_str()));
    std::vector<Site> sites;
    for (int row = 0; row < all.Rows(); ++row)
      sites.push_back(SiteOf(all, row));
    return sites;
  }

  std::vector<SiteName> SiteNames() override {
    Result all(c_.Run("SELECT id, name FROM sites ORDER BY name COLLATE \"C\""));
    std::vector<SiteName> sites;
    for (int row = 0; row < all.Rows(); ++row)
      sites.push_back({all.Int(row, 0), all.Text(row, 1)});
    return sites;
  }

  void RenameSite(SiteId site, std::string_view new_name) override {
    if (new_name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    try {
      c_.Run("UPDATE sites SET name = $1 WHERE id = $2", Params().Text(new_name).Int(site));
    } catch (const Connection::Failure& failure) {
      if (failure.state == "23505")
        throw DuplicateName(new_name);
      throw;
    }
  }

  void ChangeSite(SiteId site, const SiteFields& f) override {
    if (f.name.empty())
      throw ErrorReport(Ru("Имя объекта не может быть пустым."));
    try {
      c_.Run("UPDATE sites SET name = $1, address = $2, contact = $3, note = $4, port = $5, "
             "speed = $6 WHERE id = $7",
             Params().Text(f.name).Text(f.address).Text(f.contact).Text(f.note).Text(f.port)
                 .Int(f.speed).Int(site));
    } catch (const Connection::Failure& failure) {
      if (failure.state == "23505")
        throw DuplicateName(f.name);
      throw;
    }
  }

  void RemoveSite(SiteId site) override {
    InTransaction(c_, "BEGIN", [&] {
      // Refused here for whoever may not remove a site, before its history
      // is touched.
      c_.Run("SELECT id FROM sites WHERE id = $1 FOR UPDATE", Params().Int(site));
      c_.Run("DELETE FROM sites WHERE id = $1", Params().Int(site));
      c_.Run("DELETE FROM history WHERE site_id = $1", Params().Int(site));
    });
  }

  SiteSummary Summary(SiteId site) override {
    return InTransaction(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", [&] {
      SiteSummary summary;
      Result reads(c_.Run("SELECT count(*), coalesce(max(read_at), '') FROM reads WHERE site_id = $1",
                          Params().Int(site)));
      summary.reads = reads.Int(0, 0);
      summary.last_read = reads.Text(0, 1);
      summary.history = SpanOf(c_, site);
      if (!summary.history.Empty()) {
        Result ends(c_.Run(
            "SELECT position, line FROM history WHERE site_id = $1 AND position IN ($2, $3)",
            Params().Int(site).Int(summary.history.first).Int(summary.history.Last())));
        for (int row = 0; row < ends.Rows(); ++row) {
          if (ends.Int(row, 0) == summary.history.first)
            summary.first_line = ends.Text(row, 1);
          if (ends.Int(row, 0) == summary.history.Last())
            summary.last_line = ends.Text(row, 1);
        }
      }
      return summary;
    });
  }

  std::vector<StoredRead> Reads(SiteId site) override {
    Result all(c_.Run(
        "SELECT id, site_id, read_at, user_name, machine, source, events, outcome, sync_case, "
        "message, journal FROM reads WHERE site_id = $1 ORDER BY id",
        Params().Int(site)));
    std::vector<StoredRead> reads;
    for (int row = 0; row < all.Rows(); ++row) {
      StoredRead r;
      r.id = all.Int(row, 0);
      r.site = all.Int(row, 1);
      r.read_at = all.Text(row, 2);
      r.user = all.Text(row, 3);
      r.machine = all.Text(row, 4);
      r.source = all.Text(row, 5);
      r.events = all.Int(row, 6);
      r.outcome = static_cast<ReadOutcome>(all.Int(row, 7));
      r.sync_case = static_cast<int>(all.Int(row, 8));
      r.message = all.Text(row, 9);
      r.journal = all.Text(row, 10);
      reads.push_back(std::move(r));
    }
    return reads;
  }

  HistorySpan Span(SiteId site) override { return SpanOf(c_, site); }

  std::vector<HistoryLine> Lines(SiteId site, LinePosition from, LinePosition to) override {
    std::vector<HistoryLine> lines;
    Range(site, from, to, nullptr, [&](const HistoryLine& line) { lines.push_back(line); });
    return lines;
  }

  void StreamLines(SiteId site, const std::function<void(const HistoryLine&)>& each) override {
    InTransaction(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", [&] {
      const HistorySpan span = SpanOf(c_, site);
      if (!span.Empty())
        Range(site, span.first, span.Last(), nullptr, each);
    });
  }

  std::unique_ptr<HistoryReader> ReadHistory(SiteId site) override {
    return std::make_unique<PostgresHistoryReader>(c_, site);
  }

  std::optional<std::int64_t> Store(SiteId site, std::int64_t revision, const NewRead* read,
                                    const std::optional<HistoryChange>& change) override {
    try {
      // One trip: the transaction begun, the site's row locked (syncs into
      // one site wait for each other here, syncs into other sites go on),
      // and the lines a new tail would replace.
      const bool tail = change && change->kind == HistoryChange::kTail && change->count > 0;
      std::vector<Connection::Statement> lock;
      lock.push_back({"BEGIN", Params()});
      lock.push_back({"SELECT revision, first_position, line_count FROM sites WHERE id = $1 "
                      "FOR UPDATE",
                      Params().Int(site)});
      if (tail) {
        lock.push_back({"SELECT line FROM history WHERE site_id = $1 AND position >= $2 AND "
                        "position <= $3 ORDER BY position",
                        Params().Int(site).Int(change->from).Int(
                            change->from + static_cast<LinePosition>(change->count) - 1)});
      }
      const std::vector<Result> locked = c_.Batch(lock);
      const Result& current = locked[1];
      if (current.Rows() != 1)
        throw ErrorReport(Ru("Объект удален из базы другой программой."));
      if (current.Int(0, 0) != revision) {
        c_.Rollback();
        return std::nullopt;
      }
      const HistorySpan span{current.Int(0, 1), current.Int(0, 2)};

      // The second trip: the read, the change and the commit; a long change's
      // lines go by COPY before the commit.
      std::vector<Connection::Statement> writes;
      if (read != nullptr) {
        writes.push_back(
            {"INSERT INTO reads (site_id, read_at, user_name, machine, source, events, outcome, "
             "sync_case, message, journal) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
             "RETURNING id",
             Params()
                 .Int(site)
                 .Text(read->read_at)
                 .Text(read->user)
                 .Text(read->machine)
                 .Text(read->source)
                 .Int(read->events)
                 .Int(static_cast<std::int64_t>(read->outcome))
                 .Int(read->sync_case)
                 .Bytes(read->message)
                 .Bytes(read->journal)});
      }
      std::size_t copied = 0;  // the first line to go by COPY, if any
      LinePosition copied_at = 0;
      bool copy = false;
      if (change) {
        // A new tail usually begins with lines the history already holds (a
        // journal overlapping the history's end): those stay as they are,
        // and only the rest is deleted and written.
        std::size_t skip = 0;
        if (tail && !span.Empty() && change->from >= span.first && change->from <= span.Last()) {
          const Result& held = locked[2];
          while (skip < static_cast<std::size_t>(held.Rows()) &&
                 held.Text(static_cast<int>(skip), 0) == change->line_at(skip))
            ++skip;
        }
        const ChangedSpan changed = SpanAfter(span, *change);
        writes.push_back({"UPDATE sites SET first_position = $1, line_count = $2, "
                          "revision = revision + 1 WHERE id = $3",
                          Params().Int(changed.after.first).Int(changed.after.count).Int(site)});
        writes.push_back(Deletion(site, *change, skip));
        const LinePosition at = changed.first_new + static_cast<LinePosition>(skip);
        if (change->count - skip > kBatchedLines) {
          copy = true;
          copied = skip;
          copied_at = at;
        } else if (change->count > skip) {
          writes.push_back(Insertion(site, at, *change, skip));
        }
      }
      if (!copy)
        writes.push_back({"COMMIT", Params()});
      const std::vector<Result> written = c_.Batch(writes);
      if (copy) {
        CopyLines(site, copied_at, *change, copied);
        c_.Script("COMMIT");
      }
      return read != nullptr ? written[0].Int(0, 0) : 0;
    } catch (...) {
      c_.Rollback();
      throw;
    }
  }

  void StreamCandidates(const std::vector<SiteId>& sites, const SearchCandidates& which,
                        const std::function<void(SiteId, const HistoryLine&)>& each) override {
    InTransaction(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", [&] {
      std::vector<SiteId> chosen = sites;
      if (chosen.empty()) {
        for (const SiteName& s : SiteNames())
          chosen.push_back(s.id);
      }
      const bool types_only = !which.every_line && !which.by_day && !which.event_types.empty();
      // One query over the type's lines of every site when a period bounds
      // them or most sites are chosen; one query a site otherwise.
      Result count(c_.Run("SELECT count(*) FROM sites"));
      if (types_only &&
          (which.within || chosen.size() * 2 >= static_cast<std::size_t>(count.Int(0, 0)))) {
        StreamTypesAtOnce(chosen, which, each);
        return;
      }
      for (const SiteId site : chosen) {
        const HistorySpan span = SpanOf(c_, site);
        if (span.Empty())
          continue;
        Range(site, span.first, span.Last(), which.every_line && !which.within ? nullptr : &which,
              [&](const HistoryLine& line) { each(site, line); });
      }
    });
  }

 private:
  static constexpr const char* kSelectSite =
      "SELECT id, name, address, contact, note, port, speed, created FROM sites";
  static constexpr LinePosition kChunk = 20000;
  // Up to this many new lines go with the rest of a change in one trip;
  // more by COPY, which writes a million lines as quickly as the server can.
  static constexpr std::size_t kBatchedLines = 10000;

  static Site SiteOf(const Result& row, int r) {
    Site site;
    site.id = row.Int(r, 0);
    site.fields.name = row.Text(r, 1);
    site.fields.address = row.Text(r, 2);
    site.fields.contact = row.Text(r, 3);
    site.fields.note = row.Text(r, 4);
    site.fields.port = row.Text(r, 5);
    site.fields.speed = static_cast<int>(row.Int(r, 6));
    site.created = row.Text(r, 7);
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
    Params params;
    params.Text(TypesArray(which)).Int(which.within ? 1 : 0).Int(which.within_from);
    params.Int(which.within_to);
    Result rows(c_.Run("SELECT site_id, position, line, kind FROM history WHERE kind = ANY "
                       "($1::integer[]) AND ($2 = 0 OR (day >= $3 AND day <= $4))",
                       params));
    std::unordered_map<SiteId, std::vector<HistoryLine>> of_site;
    for (const SiteId site : chosen)
      of_site.try_emplace(site);
    for (int row = 0; row < rows.Rows(); ++row) {
      const auto found = of_site.find(rows.Int(row, 0));
      if (found != of_site.end())
        found->second.push_back(
            {rows.Int(row, 1), rows.Text(row, 2), static_cast<int>(rows.Int(row, 3))});
    }
    for (auto& [site, found] : of_site) {
      std::sort(found.begin(), found.end(), [](const HistoryLine& x, const HistoryLine& y) {
        return x.position < y.position;
      });
    }
    for (const SiteId site : chosen) {
      for (const HistoryLine& line : of_site[site])
        each(site, line);
    }
  }

  // The chosen types and the type of lines of several, as an array's text.
  static std::string TypesArray(const SearchCandidates& which) {
    std::string types = "{";
    if (!which.event_types.empty()) {
      types += std::to_string(kSeveralEventTypes);
      for (const int type : which.event_types)
        types += "," + std::to_string(type);
    }
    return types + "}";
  }

  // Lines [from, to] in order, fetched a chunk of positions at a time; with
  // `which`, only the lines of its event types (lines of several types
  // always among them) or of its days (or without a day), or every line,
  // and of those with `within` only the lines of its days.
  void Range(SiteId site, LinePosition from, LinePosition to, const SearchCandidates* which,
             const std::function<void(const HistoryLine&)>& each) {
    const std::string types = which != nullptr ? TypesArray(*which) : std::string("{}");
    HistoryLine line;
    for (LinePosition start = from; start <= to; start += kChunk) {
      const LinePosition end = std::min(to, start + kChunk - 1);
      Params params;
      params.Int(site).Int(start).Int(end);
      const char* sql =
          "SELECT position, line, kind FROM history WHERE site_id = $1 AND position >= $2 AND "
          "position <= $3 ORDER BY position";
      if (which != nullptr) {
        params.Text(types).Int(which->by_day ? 1 : 0).Int(which->from_day).Int(which->to_day);
        params.Int(which->every_line ? 1 : 0).Int(which->within ? 1 : 0);
        params.Int(which->within_from).Int(which->within_to);
        sql =
            "SELECT position, line, kind FROM history WHERE site_id = $1 AND position >= $2 AND "
            "position <= $3 AND ($8 = 1 OR kind = ANY ($4::integer[]) OR ($5 = 1 AND (day = 0 OR "
            "(day >= $6 AND day <= $7)))) AND ($9 = 0 OR (day >= $10 AND day <= $11)) "
            "ORDER BY position";
      }
      Result chunk(c_.Run(sql, params));
      for (int row = 0; row < chunk.Rows(); ++row) {
        line.position = chunk.Int(row, 0);
        line.line = chunk.Text(row, 1);
        line.event_type = static_cast<int>(chunk.Int(row, 2));
        each(line);
      }
    }
  }

  // What a change deletes, the lines it repeats at the start of a new
  // tail (`skip`) kept.
  static Connection::Statement Deletion(SiteId site, const HistoryChange& change,
                                        std::size_t skip) {
    switch (change.kind) {
      case HistoryChange::kAll:
        return {"DELETE FROM history WHERE site_id = $1", Params().Int(site)};
      case HistoryChange::kTail:
        return {"DELETE FROM history WHERE site_id = $1 AND position >= $2",
                Params().Int(site).Int(change.from + static_cast<LinePosition>(skip))};
      case HistoryChange::kHead:
        break;
    }
    return {"DELETE FROM history WHERE site_id = $1 AND position < $2",
            Params().Int(site).Int(change.from)};
  }

  // The change's lines from `skip` on, at positions from `at`, as one
  // statement (their days, types and bytes as arrays).
  static Connection::Statement Insertion(SiteId site, LinePosition at, const HistoryChange& change,
                                         std::size_t skip) {
    const std::size_t count = change.count - skip;
    BinaryArray days(BinaryArray::kInt32, count);
    BinaryArray kinds(BinaryArray::kInt32, count);
    BinaryArray lines(BinaryArray::kBytes, count);
    for (std::size_t i = skip; i < change.count; ++i) {
      const std::string_view line = change.line_at(i);
      days.Int32(EventDayNumber(line));
      kinds.Int32(EventTypeOfLine(line));
      lines.Bytes(line);
    }
    return {"INSERT INTO history (site_id, position, day, kind, line) "
            "SELECT $1::bigint, $2::bigint + n.i - 1, n.day, n.kind, n.line "
            "FROM unnest($3::integer[], $4::integer[], $5::bytea[]) "
            "WITH ORDINALITY AS n (day, kind, line, i)",
            Params().Int(site).Int(at).Binary(days.Take()).Binary(kinds.Take()).Binary(
                lines.Take())};
  }

  // The same by COPY, for a change too long to send as one statement.
  void CopyLines(SiteId site, LinePosition at, const HistoryChange& change, std::size_t skip) {
    c_.CopyIn("COPY history (site_id, position, day, kind, line) FROM STDIN (FORMAT binary)",
              [&](BinaryCopy& copy) {
                for (std::size_t i = skip; i < change.count; ++i) {
                  const std::string_view line = change.line_at(i);
                  copy.Row(5);
                  copy.Int64(site);
                  copy.Int64(at++);
                  copy.Int32(EventDayNumber(line));
                  copy.Int32(EventTypeOfLine(line));
                  copy.Bytes(line);
                  c_.Send(copy);
                }
              });
  }

  mutable Connection c_;
};

}  // namespace

bool IsServerLocation(std::string_view location) {
  if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0)
    return true;
  // libpq's "keyword=value ..." form: a word of letters and underscores,
  // then '='.
  std::size_t i = 0;
  while (i < location.size() &&
         ((location[i] >= 'a' && location[i] <= 'z') || location[i] == '_'))
    ++i;
  return i > 0 && i < location.size() && location[i] == '=';
}

std::unique_ptr<SiteBook> OpenPostgresBook(const std::string& location,
                                           const PasswordQuestion& ask_password,
                                           BookMaking making) {
  return std::make_unique<PostgresBook>(location, ask_password, making);
}

std::string ShownServerLocation(const std::string& location) {
  return ShownLocation(nullptr, location);
}

void InitServerBook(const std::string& location, const PasswordQuestion& ask_password) {
  Connection c(location, ask_password);
  MakeSchema(c);
  InTransaction(c, "BEGIN", [&] {
    c.Run("SELECT pg_advisory_xact_lock(7236891505)");
    c.Script(kRoles);
  });
}

void GrantBookRole(const std::string& location, const std::string& user, BookRole role,
                   const PasswordQuestion& ask_password) {
  Connection c(location, ask_password);
  c.Run("SELECT journex_grant($1, $2)",
        Params().Text(user).Text(role == BookRole::kAdmin ? "journex_admin"
                                                           : "journex_technician"));
}

}  // namespace journex
