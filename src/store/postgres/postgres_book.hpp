// The site book on a PostgreSQL server, through libpq: one database (or a
// schema in it) that every technician's program reaches. The schema is
// versioned (the journex_book table) with forward migrations; bulk work
// goes by COPY; every value is a parameter. A read is stored once and never
// changed: on a book set up by InitServerBook, technicians may add sites,
// reads and change histories, administrators may also rename and remove
// sites, and nobody but the book's owner may change or delete a read.
//
// Passwords are never kept by the program: libpq's password file
// (PGPASSFILE, ~/.pgpass), PGPASSWORD, or an answer to `ask_password` when
// the server asks for one, used for that connection only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/site_book.hpp"

namespace journex {

// The schema this program writes.
inline constexpr int kPostgresBookSchema = 2;

// True when `location` names a server (a postgresql:// or postgres:// URI,
// or libpq's "key=value" connection string such as "service=NAME") rather
// than a file.
bool IsServerLocation(std::string_view location);

// `location` as it may be shown: a password in it replaced or cut.
std::string ShownServerLocation(const std::string& location);

// Asked when the server wants a password that libpq could not find:
// `prompt` (UTF-8) names the user and server; nothing means cancelled.
using PasswordQuestion = std::function<std::optional<std::string>(const std::string& prompt)>;

// Connects to the book at `location`. A database (or schema) with no book
// yet gets one when the user may create tables (with kNever, an
// ErrorReport says there is none and nothing is made); an older schema is
// migrated when the user may, else an ErrorReport says an administrator
// must run `db init`. ErrorReport (Windows-1251, the cause in Russian) when
// the server cannot be reached, refuses the login, holds something else or
// a newer schema.
std::unique_ptr<SiteBook> OpenPostgresBook(const std::string& location,
                                           const PasswordQuestion& ask_password = {},
                                           BookMaking making = BookMaking::kWhenMissing);

// Sets up a server's book: the schema (made or migrated) and the two roles,
// journex_technician and journex_admin, with their rights on it.
void InitServerBook(const std::string& location, const PasswordQuestion& ask_password = {});

enum class BookRole { kTechnician, kAdmin };
// Makes `user` (an existing login) a technician or an administrator of the
// book (the other role is taken away).
void GrantBookRole(const std::string& location, const std::string& user, BookRole role,
                   const PasswordQuestion& ask_password = {});

}  // namespace journex
