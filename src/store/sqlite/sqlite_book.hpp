// The site book in one SQLite file: WAL journal, full synchronous writes, a
// busy timeout so that two programs on one book wait for each other, foreign
// keys, and a schema version (user_version) with forward migrations.
#pragma once

#include <filesystem>
#include <memory>

#include "store/site_book.hpp"

namespace journex {

// The schema this program writes.
inline constexpr int kSqliteBookSchema = 2;

// Opens the book in `file`, making it (and its folder) when there is no
// such file or it is empty (with kNever, no such file is an ErrorReport
// naming it, and nothing is made). ErrorReport naming the file when it is
// not a site book, has a newer schema than this program's, or cannot be
// opened; such a file is not written. A book that cannot be written is
// opened for reading; a change then fails with an ErrorReport and changes
// nothing.
std::unique_ptr<SiteBook> OpenSqliteBook(const std::filesystem::path& file,
                                         BookMaking making = BookMaking::kWhenMissing);

}  // namespace journex
