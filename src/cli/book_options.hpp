// The site book a command of journex-cli works on: --db PATH, else the
// JOURNEX_DB variable, else the book in the user's data folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/site_book.hpp"

namespace CLI {
class App;
}

namespace journex::cli {

void AddBookOption(CLI::App& command, std::string& db);
// ErrorReport naming the file when it is not a site book or cannot be
// opened, or (unless `making` allows it: the command adds a site) when
// there is no such file, or no book on the server.
std::unique_ptr<SiteBook> OpenBook(const std::string& db, BookMaking making = BookMaking::kNever);
// A server's password typed at the terminal without echo; nothing when
// there is no terminal.
std::optional<std::string> AskPasswordOnTerminal(const std::string& prompt);

}  // namespace journex::cli
