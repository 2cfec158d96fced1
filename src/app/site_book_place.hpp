// Which site book the window uses: a file or a PostgreSQL server. The one
// the user chose last ("Сервис → База объектов...") is kept in the user's
// own program settings (Qt's per-user store, not "Settings.set"), else the
// place journex-cli uses (JOURNEX_DB, else sites.db in the user's data
// folder). A location is text in UTF-8: a file's path, or a server's
// connection URI (or libpq's "key=value" string). No password is ever kept:
// the window builds its URIs without one, and the server's question is
// answered for one connection only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/site_book.hpp"

namespace journex::app {

std::string RememberedBookLocation();
void RememberBookLocation(const std::string& location);

// A server as the book dialog asks for it (UTF-8; empty leaves a part to
// libpq's defaults: PGHOST, PGPORT, the user's name).
struct ServerFields {
  std::string host;
  std::string port;
  std::string database;
  std::string user;
  bool operator==(const ServerFields&) const = default;
};

// libpq's connection URI of the fields: every character but letters,
// digits and "-._~" percent-encoded, so that no typed text ends a part or
// starts another ("postgresql://USER@HOST:PORT/DATABASE").
std::string ServerUri(const ServerFields& fields);
// The fields of a URI like those ServerUri makes; nothing for a file or a
// location of another form.
std::optional<ServerFields> ServerFieldsOf(const std::string& location);

// What the window shows of a location: a file's path, a server's
// USER@HOST:PORT/DATABASE (without anything that could be a password).
std::string ShownBookLocation(const std::string& location);

// The book in a file, made when it does not exist yet. ErrorReport naming
// the file when it cannot be opened or is not a site book.
std::unique_ptr<SiteBook> OpenBookFile(const std::filesystem::path& path);

}  // namespace journex::app
