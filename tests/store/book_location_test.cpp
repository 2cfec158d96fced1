// Where the site book is: --db, else JOURNEX_DB, else the user's data
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "store/site_book.hpp"

namespace journex {
namespace {

// Sets a variable for the test's life, and puts it back.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~Variable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(BookLocation, TheOptionThenTheVariableThenTheDataFolder) {
  const Variable home("HOME", "/home/техник");
  {
    const Variable data("XDG_DATA_HOME", "/data");
    const Variable db("JOURNEX_DB", nullptr);
    EXPECT_EQ(ChosenBookLocation(""), "/data/journex/sites.db");
    EXPECT_EQ(ChosenBookLocation("my.db"), "my.db");
  }
  {
    // Unset, or not an absolute path: the folder under the home.
    for (const char* data_home : {static_cast<const char*>(nullptr), "relative"}) {
      const Variable data("XDG_DATA_HOME", data_home);
      const Variable db("JOURNEX_DB", nullptr);
      EXPECT_EQ(ChosenBookLocation(""), "/home/техник/.local/share/journex/sites.db");
    }
  }
  const Variable db("JOURNEX_DB", "/shared/book.db");
  EXPECT_EQ(ChosenBookLocation(""), "/shared/book.db");
  EXPECT_EQ(ChosenBookLocation("other.db"), "other.db");
}

TEST(BookLocation, EventDaysAreReadFromTheDateCellsDigits) {
  EXPECT_EQ(EventDayNumber("05.04.07R12:30:00R"), 20070405);
  EXPECT_EQ(EventDayNumber("31.12.99R"), 20991231);
  EXPECT_EQ(EventDayNumber(" R!!!R"), 0);
  EXPECT_EQ(EventDayNumber("1.3.07R"), 0);
  EXPECT_EQ(EventDayNumber("05.04"), 0);
}

}  // namespace
}  // namespace journex
