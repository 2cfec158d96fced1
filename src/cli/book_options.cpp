#include "book_options.hpp"

#include <CLI/CLI.hpp>

#include "base/platform.hpp"
#include "store/sqlite/sqlite_book.hpp"

namespace journex::cli {

void AddBookOption(CLI::App& command, std::string& db) {
  command.add_option("--db", db,
                     "The site book (a file); default: $JOURNEX_DB, else sites.db in the user's "
                     "data folder (journex/sites.db)");
}

std::unique_ptr<SiteBook> OpenBook(const std::string& db) {
  return OpenSqliteBook(PathFromUtf8(ChosenBookLocation(db)));
}

}  // namespace journex::cli
