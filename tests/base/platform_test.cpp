// Names, files and terminals as the system hands them over.
#include "base/platform.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so compare the result directly only for a folder with a single
// entry, as the test below does.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(Utf8FromPath(entry.path().filename()));
  return names;
}

// Reads the names back from the directory listing, because reopening the file by the same path
// would succeed even if both calls garbled the name alike.
TEST(Platform, CyrillicNamesReachTheDiskAsWritten) {
  test::TempDir dir;
  const fs::path folder = dir.path() / PathFromUtf8("архив");
  fs::create_directory(folder);
  const fs::path file = folder / PathFromUtf8("Журнал событий.mes");
  std::FILE* out = OpenFile(file, "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("1\r\n", out);
  std::fclose(out);

  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"архив"});
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Журнал событий.mes"});
  EXPECT_EQ(Utf8FromPath(file.parent_path().filename() / file.filename()),
            Utf8FromPath(PathFromUtf8("архив") / PathFromUtf8("Журнал событий.mes")));
  std::FILE* in = OpenFile(file, "rb");
  ASSERT_NE(in, nullptr);
  // Zero-filled and longer than the content, so the 3 bytes read are followed by a terminator when
  // the buffer becomes a string. Binary mode keeps the carriage return, hence 3 and not 2.
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in), 3u);
  std::fclose(in);
  EXPECT_EQ(std::string(bytes), "1\r\n");
}

TEST(Platform, OnlyAnInteractiveTerminalIsATerminal) {
#ifdef _WIN32
  const char* null_device = "NUL";  // a character device, as a console is
#else
  const char* null_device = "/dev/null";
#endif
  std::FILE* null_input = std::fopen(null_device, "r");
  // A test for a character device alone would take the null device for a terminal, and a program
  // would then wait for answers nobody can type.
  ASSERT_NE(null_input, nullptr);
  EXPECT_FALSE(IsTerminal(null_input));
  std::fclose(null_input);

  test::TempDir dir;
  std::FILE* file = OpenFile(dir / "answers.txt", "w+b");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  // Text for a file passes as its bytes.
  WriteUtf8(file, "Записано в Журнал.doc\n");
  // The stream was just written; it must be repositioned before reading, and the text starts at
  // offset 0.
  std::rewind(file);
  char bytes[64] = {};
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  EXPECT_EQ(std::string(bytes, got), "Записано в Журнал.doc\n");
}

}  // namespace
}  // namespace journex
