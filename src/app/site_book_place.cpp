/*
 * Remembers which site book to use, and turns a server's location text into separate fields and
 * back. The location is one string under one settings key; when it is absent or empty,
 * ChosenBookLocation supplies the place instead. ServerUri encodes each part before joining them,
 * and ServerFieldsOf splits at the delimiters before decoding, so a delimiter typed inside a part
 * survives the round trip. ShownBookLocation builds on ServerFieldsOf and leaves server text that
 * cannot be split to ShownServerLocation.
 */
#include "site_book_place.hpp"

#include <QByteArray>
#include <QSettings>

#include "base/platform.hpp"
#include "qt_text.hpp"
#include "store/postgres/postgres_book.hpp"
#include "store/sqlite/sqlite_book.hpp"

namespace journex::app {
namespace {

constexpr const char* kBookKey = "sites/book";
constexpr std::string_view kScheme = "postgresql://";
constexpr std::string_view kShortScheme = "postgres://";

// Every byte but letters, digits and "-._~" as %XX.
std::string PercentEncoded(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding().toStdString();
}

std::string PercentDecoded(std::string_view text) {
  return QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
      .toStdString();
}

}  // namespace

std::string RememberedBookLocation() {
  // QSettings without arguments uses the organisation and application names set on
  // QCoreApplication, so they must be set before this or RememberBookLocation runs.
  const QSettings settings;
  const QString remembered = settings.value(QString::fromLatin1(kBookKey)).toString();
  if (!remembered.isEmpty())
    return remembered.toStdString();
  return ChosenBookLocation({});
}

void RememberBookLocation(const std::string& location) {
  QSettings settings;
  settings.setValue(QString::fromLatin1(kBookKey), QString::fromStdString(location));
}

std::string ServerUri(const ServerFields& fields) {
  std::string uri(kScheme);
  if (!fields.user.empty())
    uri += PercentEncoded(fields.user) + "@";
  uri += PercentEncoded(fields.host);
  if (!fields.port.empty())
    uri += ":" + PercentEncoded(fields.port);
  if (!fields.database.empty())
    uri += "/" + PercentEncoded(fields.database);
  return uri;
}

// Cuts from the outside in: scheme, query, database, user, then host and port. After the scheme,
// "u:x@db:5433/sites?a=b" gives user u, host db, port 5433 and database sites; the x is dropped.
std::optional<ServerFields> ServerFieldsOf(const std::string& location) {
  std::string_view rest = location;
  if (rest.starts_with(kScheme))
    rest.remove_prefix(kScheme.size());
  else if (rest.starts_with(kShortScheme))
    rest.remove_prefix(kShortScheme.size());
  else
    return std::nullopt;
  // The query (sslmode=..., options=...) is kept by the location, not shown.
  rest = rest.substr(0, rest.find('?'));
  std::string_view user;
  std::string_view database;
  // The database goes first, so that an "@" in it is not taken for the end of the user part.
  const std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    database = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
  }
  const std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    user = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // A password in the URI is not one of the fields.
    user = user.substr(0, user.find(':'));
  }
  std::string_view host = rest;
  std::string_view port;
  // Brackets hold an IPv6 address, whose own colons must not start the port: "[::1]:5433" gives
  // host ::1 and port 5433.
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && !port.starts_with(':'))
      return std::nullopt;
    if (!port.empty())
      port.remove_prefix(1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  // Several hosts are libpq's own list, not the dialog's.
  if (host.find(',') != std::string_view::npos)
    return std::nullopt;
  ServerFields fields;
  // Decoding comes last: a "%2F" or "%40" decoded earlier would have been split as a delimiter.
  fields.host = PercentDecoded(host);
  fields.port = PercentDecoded(port);
  fields.database = PercentDecoded(database);
  fields.user = PercentDecoded(user);
  return fields;
}

std::string ShownBookLocation(const std::string& location) {
  if (!IsServerLocation(location))
    return location;
  if (const std::optional<ServerFields> fields = ServerFieldsOf(location)) {
    // What is not given is libpq's default, and is not guessed here.
    std::string shown = fields->user.empty() ? std::string() : fields->user + "@";
    shown += fields->host;
    if (!fields->port.empty())
      shown += ":" + fields->port;
    if (!fields->database.empty())
      shown += "/" + fields->database;
    return shown;
  }
  return ShownServerLocation(location);
}

std::unique_ptr<SiteBook> OpenBookFile(const std::filesystem::path& path) {
  return OpenSqliteBook(path);
}

}  // namespace journex::app
