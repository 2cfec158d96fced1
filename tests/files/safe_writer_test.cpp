// Several files written at once: they go in place in their order whatever
// order they are finished in, and a failure ends as writing them one after
// another would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "files/line_io.hpp"
#include "files/safe_writer.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> replaced;
void NoteReplaced(const fs::path& target) {
  replaced.push_back(target.filename().string());
}

class WriteFilesTogether : public ::testing::Test {
 protected:
  void SetUp() override {
    replaced.clear();
    testing::before_replacing_file = NoteReplaced;
    WriteLines(first_, {"old first"});
    WriteLines(second_, {"old second"});
    replaced.clear();
  }
  void TearDown() override { testing::before_replacing_file = nullptr; }

  // Nothing but the two files is in the folder.
  void ExpectNoTemporaryFile() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.mes", "second.txt"}));
  }

  test::TempDir dir_;
  const fs::path first_ = dir_ / "first.mes";
  const fs::path second_ = dir_ / "second.txt";
};

// The first file is finished only after the second one, which still goes in
// place after it.
TEST_F(WriteFilesTogether, GoInPlaceInTheirOrder) {
  std::mutex mutex;
  std::condition_variable changed;
  bool second_done = false;
  const FileToWrite files[] = {
      {first_,
       [&](ByteOutput& out) {
         std::unique_lock<std::mutex> lock(mutex);
         changed.wait_for(lock, std::chrono::seconds(10), [&] { return second_done; });
         out.AppendLine("new first");
       }},
      {second_,
       [&](ByteOutput& out) {
         out.AppendLine("new second");
         const std::lock_guard<std::mutex> lock(mutex);
         second_done = true;
         changed.notify_all();
       }},
  };
  WriteFilesSafely(files);
  EXPECT_TRUE(second_done);
  EXPECT_EQ(replaced, (std::vector<std::string>{"first.mes", "second.txt"}));
  EXPECT_EQ(ReadLines(first_), Lines{"new first"});
  EXPECT_EQ(ReadLines(second_), Lines{"new second"});
  ExpectNoTemporaryFile();
}

// An exception from a file's bytes ends the writing there: the files
// before it are in place, it and the ones after it keep their content.
TEST_F(WriteFilesTogether, AnExceptionLeavesThatFileAndTheRestAsTheyWere) {
  for (int throwing : {0, 1}) {
    SCOPED_TRACE(throwing);
    WriteLines(first_, {"old first"});
    WriteLines(second_, {"old second"});
    const auto produce = [throwing](int file, const std::string& text) {
      return [throwing, file, text](ByteOutput& out) {
        out.AppendLine(text);
        if (file == throwing)
          throw std::runtime_error("no bytes");
      };
    };
    const FileToWrite files[] = {{first_, produce(0, "new first")},
                                 {second_, produce(1, "new second")}};
    EXPECT_THROW(WriteFilesSafely(files), std::runtime_error);
    EXPECT_EQ(ReadLines(first_), Lines{throwing == 0 ? "old first" : "new first"});
    EXPECT_EQ(ReadLines(second_), Lines{"old second"});
    ExpectNoTemporaryFile();
  }
}

// A file that cannot be put in place (its name is taken by a folder) is
// reported by name; the file before it is in place, the one after it as it
// was.
TEST_F(WriteFilesTogether, AFailedFileIsReportedAndStopsTheOnesAfterIt) {
  const fs::path third = dir_ / "third.mes";
  fs::remove(second_);
  fs::create_directory(second_);
  WriteLines(third, {"old third"});
  const FileToWrite files[] = {
      {first_, [](ByteOutput& out) { out.AppendLine("new first"); }},
      {second_, [](ByteOutput& out) { out.AppendLine("new second"); }},
      {third, [](ByteOutput& out) { out.AppendLine("new third"); }},
  };
  try {
    WriteFilesSafely(files);
    ADD_FAILURE() << "no error report";
  } catch (const ErrorReport& e) {
    EXPECT_NE(e.Text().find("second.txt"), std::string::npos) << e.Text();
  }
  EXPECT_EQ(ReadLines(first_), Lines{"new first"});
  EXPECT_TRUE(fs::is_directory(second_));
  EXPECT_EQ(ReadLines(third), Lines{"old third"});
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace journex
