// Which site book the window uses: the file the user chose last
// ("Сервис → База объектов..."), kept in the user's own program settings
// (Qt's per-user store, not "Settings.set"), else the place journex-cli
// uses (JOURNEX_DB, else sites.db in the user's data folder).
#pragma once

#include <filesystem>
#include <memory>

#include "store/site_book.hpp"

namespace journex::app {

std::filesystem::path RememberedBookPath();
void RememberBookPath(const std::filesystem::path& path);

// The book in a file, made when it does not exist yet. ErrorReport naming
// the file when it cannot be opened or is not a site book.
std::unique_ptr<SiteBook> OpenBookFile(const std::filesystem::path& path);

}  // namespace journex::app
