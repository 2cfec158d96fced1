// The site book's back ends the tests run over: each makes a fresh, empty
// book and opens a second connection to the same book (another program on
// it). A back end added to the program is added here, and the contract
// test and the command tests then run over it too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/site_book.hpp"
#include "store/sqlite/sqlite_book.hpp"
#include "support/test_support.hpp"

namespace journex::test {

// A site of this name, the other fields empty.
inline SiteFields Named(std::string name) {
  SiteFields fields;
  fields.name = std::move(name);
  return fields;
}

// A book of one back end for one test: made empty, removed afterwards.
class BookPlace {
 public:
  virtual ~BookPlace() = default;
  // A new connection to the test's book.
  virtual std::unique_ptr<SiteBook> Open() = 0;
  // What `--db` takes for it.
  virtual std::string Location() const = 0;
};

struct BookBackend {
  std::string name;
  std::function<std::unique_ptr<BookPlace>()> make;
};

class SqlitePlace final : public BookPlace {
 public:
  std::unique_ptr<SiteBook> Open() override { return OpenSqliteBook(dir_ / "sites.db"); }
  std::string Location() const override { return (dir_ / "sites.db").string(); }

 private:
  TempDir dir_;
};

inline std::vector<BookBackend> BookBackends() {
  return {
      {"Sqlite", [] { return std::make_unique<SqlitePlace>(); }},
  };
}

inline std::string BackendName(const ::testing::TestParamInfo<BookBackend>& info) {
  return info.param.name;
}

}  // namespace journex::test
