// The safe writer on Windows, watched through the system calls it makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/line_io.hpp"
#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/safe_writer_windows.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// What the writer did, and the one call to make fail.
std::vector<std::string> calls;
// Names are noted even for a call that is then made to fail; the last one belongs to the latest
// write.
std::vector<std::wstring> created;
std::string failing;
DWORD failing_code = ERROR_WRITE_FAULT;

// Logs the call before deciding, so a refused call appears in the list too. On a match it sets the
// error code, as the real function would, because the writer takes the reason for its message from
// there.
bool Fails(const char* call) {
  calls.push_back(call);
  if (failing != call)
    return false;
  ::SetLastError(failing_code);
  return true;
}

// CREATE_NEW, which fails if the name exists, is logged apart from the other dispositions, so a
// writer that opened an existing file would show up as "create".
HANDLE WINAPI Create(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                     DWORD disposition, DWORD flags, HANDLE model) {
  created.emplace_back(name);
  if (Fails(disposition == CREATE_NEW ? "create new" : "create"))
    return INVALID_HANDLE_VALUE;
  return ::CreateFileW(name, access, share, security, disposition, flags, model);
}
BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  // When Fails returns true the real call is skipped, so nothing reaches the disk and the code it
  // set is still the last error.
  return !Fails("write") && ::WriteFile(file, data, size, written, overlapped);
}
BOOL WINAPI Flush(HANDLE file) {
  return !Fails("flush") && ::FlushFileBuffers(file);
}
// Closing and deleting are logged but cannot be made to fail: skipping the real call would leave
// an open handle or a file in the folder and spoil the checks that follow.
BOOL WINAPI Close(HANDLE handle) {
  calls.push_back("close");
  return ::CloseHandle(handle);
}
BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // Only exactly these two flags count as the wanted replacement. Any other combination is logged
  // as "move" and breaks the expected list of calls.
  const bool atomic = flags == (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return !Fails(atomic ? "replace, written through" : "move") && ::MoveFileExW(from, to, flags);
}
BOOL WINAPI Delete(LPCWSTR name) {
  calls.push_back("delete");
  return ::DeleteFileW(name);
}

class SafeWriterOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SafeWriterCalls();
    // The order must be that of the members of Win32FileCalls. Flush and Close have the same
    // signature, so the compiler would not notice if they were swapped.
    SafeWriterCalls() = {Create, Write, Flush, Close, Move, Delete};
    calls.clear();
    created.clear();
    failing.clear();
    failing_code = ERROR_WRITE_FAULT;
  }
  // Runs after a fatal assertion too, so tests that follow do not write through these functions.
  void TearDown() override { SafeWriterCalls() = saved_; }

  // The order of a directory listing is unspecified. That does no harm here because the tests
  // expect one name or none.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path()))
      names.push_back(Utf8FromPath(entry.path().filename()));
    return names;
  }

  test::TempDir dir_;
  const fs::path target_ = dir_.path() / PathFromUtf8("Журнал.mes");

 private:
  Win32FileCalls saved_;
};

TEST_F(SafeWriterOnWindows, FlushesANewFileOfItsOwnBeforeReplacingTheTarget) {
  WriteLines(target_, {"old"});
  calls.clear();
  created.clear();
  WriteLines(target_, {"new"});
  // The order matters: the data is flushed before the new file takes the target's name, so that a
  // crash cannot leave that name on content still waiting to be written.
  EXPECT_EQ(calls, (std::vector<std::string>{"create new", "write", "flush", "close",
                                             "replace, written through"}));
  EXPECT_EQ(ReadLines(target_), Lines{"new"});
  EXPECT_EQ(Names(), std::vector<std::string>{"Журнал.mes"});

  // The temporary file lies beside the target and carries this process's
  // id, so that two programs saving into one folder never share it.
  ASSERT_EQ(created.size(), 1u);
  const fs::path temp(created[0]);
  EXPECT_EQ(temp.parent_path(), dir_.path());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the name begins with this text. What follows the last hyphen is a running number.
  EXPECT_EQ(Utf8FromPath(temp.filename())
                .rfind(".Журнал.mes.tmp-" + std::to_string(::GetCurrentProcessId()) + "-", 0),
            0u)
      << Utf8FromPath(temp);
}

TEST_F(SafeWriterOnWindows, AFailedStepKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  for (const char* step : {"create new", "write", "flush", "replace, written through"}) {
    // The step that failed in the last round must work again, or the old file could not be
    // written.
    failing.clear();
    WriteLines(target_, {"old"});
    failing = step;
    calls.clear();
    EXPECT_THROW(WriteLines(target_, {"new"}), ErrorReport) << step;
    EXPECT_EQ(ReadFileBytes(target_), "old\r\n") << step;
    EXPECT_EQ(Names(), std::vector<std::string>{"Журнал.mes"}) << step;
  }
}

// The message names the file and the reason the failed call gave, in
// Russian; a code without words of the program's own gets the system's.
TEST_F(SafeWriterOnWindows, TheMessageSaysWhyTheSystemRefused) {
  struct Case {
    const char* step;
    DWORD code;
    std::string reason;
  };
  const Case cases[] = {
      {"write", ERROR_DISK_FULL, "диск заполнен"},
      {"write", ERROR_HANDLE_DISK_FULL, "диск заполнен"},
      {"create new", ERROR_ACCESS_DENIED, "доступ запрещен"},
      {"create new", ERROR_WRITE_PROTECT, "носитель только для чтения"},
      {"create new", ERROR_FILENAME_EXCED_RANGE, "слишком длинное имя файла"},
      {"create new", ERROR_SHARING_VIOLATION, "файл занят другой программой"},
      {"replace, written through", ERROR_ACCESS_DENIED, "доступ запрещен"},
      {"flush", ERROR_WRITE_FAULT, "системная ошибка 29"},
  };
  for (const Case& c : cases) {
    failing = c.step;
    failing_code = c.code;
    try {
      WriteLines(target_, {"new"});
      ADD_FAILURE() << c.step;
    } catch (const ErrorReport& e) {
      const std::string shown = ToUtf8(e.Text());
      const std::string start =
          "Ошибка: не удается записать файл \"" + Utf8FromPath(target_) + "\" - " + c.reason;
      // Only the beginning is compared, as the system's own words may follow a bare code. Code 29
      // is ERROR_WRITE_FAULT in decimal.
      EXPECT_EQ(shown.substr(0, start.size()), start) << c.step;
      EXPECT_EQ(shown.back(), '.') << shown;
    }
    // No write succeeds in this test, so the folder has to be empty: neither the target nor a
    // temporary file may appear.
    EXPECT_EQ(Names(), std::vector<std::string>{}) << c.step;
  }
}

TEST_F(SafeWriterOnWindows, ALeftoverTemporaryFileIsNeitherUsedNorInTheWay) {
  WriteLines(target_, {"1"});
  // A crashed earlier program with this process's id would have left the
  // names this process uses next.
  const std::wstring used = created.back();
  // The stem keeps the hyphen and the number after it is counted on. If the last name ended in
  // "-7", the leftovers get 8, 9 and 10, so the writer has to get past several taken names in a
  // row.
  const std::wstring stem = used.substr(0, used.rfind(L'-') + 1);
  const int next = std::stoi(used.substr(used.rfind(L'-') + 1)) + 1;
  std::vector<fs::path> leftovers;
  for (int n = next; n < next + 3; ++n) {
    leftovers.emplace_back(stem + std::to_wstring(n));
    std::FILE* file = OpenFile(leftovers.back(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("leftover\r\n", file);
    std::fclose(file);
  }
  WriteLines(target_, {"2"});
  EXPECT_EQ(ReadLines(target_), Lines{"2"});
  for (const fs::path& leftover : leftovers)
    EXPECT_EQ(ReadLines(leftover), Lines{"leftover"});
}

}  // namespace
}  // namespace journex
