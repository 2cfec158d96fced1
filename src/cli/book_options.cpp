/*
 * Turns the --db value into an open site book. OpenBook resolves the location first, then chooses
 * the PostgreSQL or the SQLite store by its form, so callers hold a SiteBook either way. The
 * password prompt is handed to the server store as a callback and is not shown by OpenBook itself.
 */
#include "book_options.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "base/platform.hpp"
#include "cli_support.hpp"
#include "base/text.hpp"
#include "store/postgres/postgres_book.hpp"
#include "store/sqlite/sqlite_book.hpp"

namespace journex::cli {

// The option keeps a reference to `db` and fills it during parsing, so the string must live until
// then.
void AddBookOption(CLI::App& command, std::string& db) {
  command.add_option("--db", db,
                     "База объектов: файл или сервер PostgreSQL (postgresql://ПОЛЬЗОВАТЕЛЬ@УЗЕЛ/БАЗА, "
                     "postgres://..., service=ИМЯ); по умолчанию $JOURNEX_DB, иначе sites.db в "
                     "папке данных пользователя (journex/sites.db)");
}

std::optional<std::string> AskPasswordOnTerminal(const std::string& prompt) {
  // Asked only of a person at a terminal; a password is never echoed.
#ifdef _WIN32
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // This fails when input is redirected from a file or pipe, so it serves as the terminal test as
  // well as saving the mode to restore.
  if (!GetConsoleMode(in, &mode))
    return std::nullopt;
  WriteUtf8(stderr, ToUtf8(Ru("Пароль для ")) + prompt + ": ");
  SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::string password;
  std::getline(std::cin, password);
  SetConsoleMode(in, mode);
#else
  if (isatty(STDIN_FILENO) == 0)
    return std::nullopt;
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  WriteUtf8(stderr, ToUtf8(Ru("Пароль для ")) + prompt + ": ");
  // TCSAFLUSH also drops keys typed but not yet read, so they do not end up in the password.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string password;
  std::getline(std::cin, password);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
  WriteUtf8(stderr, "\n");
  // End of input before any character gives nothing, while a bare Enter gives an empty password.
  if (!std::cin)
    return std::nullopt;
  return password;
}

std::unique_ptr<SiteBook> OpenBook(const std::string& db, BookMaking making) {
  const std::string location = ChosenBookLocation(db);
  if (IsServerLocation(location))
    return OpenPostgresBook(location, AskPasswordOnTerminal, making);
  return OpenSqliteBook(PathFromUtf8(location), making);
}

}  // namespace journex::cli
