// Every way a file can fail to be written or read, and every file that is
// not a journal, with the whole message the user is shown: the file's name
// and the system's reason in Russian. A failed write leaves nothing
// half-written: the folder holds what it held before, byte for byte.
// (POSIX: the faults that need privileges are set up in child processes.)
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "files/save_open.hpp"
#include "support/disk_faults.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using test::kSkipped;

// The user "nobody": permission bits stop its writes, as they stop those
// of anyone but the superuser.
constexpr uid_t kNobody = 65534;

std::string Utf8Of(const ErrorReport& e) {
  return ToUtf8(e.Text());
}

struct WriteCase {
  const char* name;
  // Sets the fault up (in the child) inside `dir` and gives the path to
  // write; empty when this system cannot set it up.
  std::function<std::string(const fs::path& dir, fs::path& target)> set_up;
  // The reason the message ends with (UTF-8).
  std::string reason;
};

TEST(FileErrors, EveryWriteFailureNamesTheFileAndTheReasonAndLeavesNothingHalfWritten) {
  const auto path_text = [](const fs::path& p) { return Utf8FromPath(p); };
  const WriteCase cases[] = {
      {"a folder that does not exist",
       [&](const fs::path& dir, fs::path& target) {
         target = dir / "нет такой" / "j.mes";
         return std::string();
       },
       ""},  // filled in below: it names the folder
      {"a name that is a folder",
       [](const fs::path& dir, fs::path& target) {
         target = dir / "j.mes";
         fs::create_directory(target);
         return std::string();
       },
       "под этим именем на диске папка, а не файл"},
      {"a part of the path that is a file",
       [](const fs::path& dir, fs::path& target) {
         WriteLines(dir / "file", {"x"});
         target = dir / "file" / "j.mes";
         return std::string();
       },
       "часть пути - файл, а не папка"},
      {"a name too long",
       [](const fs::path& dir, fs::path& target) {
         target = dir / (std::string(300, 'a') + ".mes");
         return std::string();
       },
       "слишком длинное имя файла"},
      {"access denied",
       [](const fs::path& dir, fs::path& target) {
         target = dir / "j.mes";
         ::chmod(dir.c_str(), 0755);
         return ::setuid(kNobody) == 0 ? std::string() : kSkipped + "cannot become nobody";
       },
       "доступ запрещен"},
      {"a read-only medium",
       [](const fs::path& dir, fs::path& target) {
         target = dir / "j.mes";
         return test::MakeFolderReadOnly(dir) ? std::string() : kSkipped + "cannot mount here";
       },
       "носитель только для чтения"},
      {"a full disk",
       [](const fs::path& dir, fs::path& target) {
         target = dir / "j.mes";
         if (!test::MountSmallTmpfs(dir, 16 * 4096, 64))
           return kSkipped + "cannot mount a tmpfs here";
         test::FillFileSystem(dir, "space");
         return std::string();
       },
       "диск заполнен"},
      {"a file-size limit",
       [](const fs::path& dir, fs::path& target) {
         target = dir / "j.mes";
         IgnoreFileSizeLimitSignal();
         test::LimitFileSize(10);
         return std::string();
       },
       "файл больше, чем позволяет диск или система"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir temp;
    const fs::path dir = temp / "work";
    fs::create_directory(dir);
    const test::ChildEnd end = test::RunInChild([&]() -> std::string {
      fs::path target;
      const std::string skipped = c.set_up(dir, target);
      if (!skipped.empty())
        return skipped;
      const auto before = test::FolderContents(dir);
      std::string reason = c.reason;
      if (reason.empty())
        reason = "папка \"" + path_text(target.parent_path()) + "\" не существует";
      const std::string expected =
          "Ошибка: не удается записать файл \"" + path_text(target) + "\" - " + reason + ".";
      test::Checks checks;
      try {
        WriteLines(target, {"1", std::string(100, 'x')});
        checks.Expect(false, "the write did not fail");
      } catch (const ErrorReport& e) {
        checks.Expect(Utf8Of(e) == expected, "shown: " + Utf8Of(e) + "\nwanted: " + expected);
      }
      checks.Expect(test::FolderContents(dir) == before, "the folder changed");
      return checks.Report();
    });
    if (end.report.rfind(kSkipped, 0) == 0) {
      std::printf("[  SKIPPED ] %s: %s\n", c.name, end.report.c_str());
      continue;
    }
    EXPECT_TRUE(end.exited && end.status == 0) << "signal " << end.signal;
    EXPECT_EQ(end.report, "");
  }
}

TEST(FileErrors, EveryReadFailureNamesTheFileAndTheReason) {
  test::TempDir dir;
  WriteLines(dir / "secret.mes", {"1", std::string(20, 'x')});
  ::chmod((dir / "secret.mes").c_str(), 0600);
  struct Case {
    const char* name;
    fs::path path;
    bool as_nobody;
    std::string reason;
  };
  const Case cases[] = {
      {"no such file", dir / "missing.mes", false, "файл не найден"},
      {"a folder", dir.path(), false, "под этим именем на диске папка, а не файл"},
      {"access denied", dir / "secret.mes", true, "доступ запрещен"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ChildEnd end = test::RunInChild([&]() -> std::string {
      if (c.as_nobody && ::setuid(kNobody) != 0)
        return kSkipped + "cannot become nobody";
      const std::string expected = "Ошибка: не удается прочитать файл \"" +
                                   Utf8FromPath(c.path) + "\" - " + c.reason + ".";
      try {
        ReadFileBytes(c.path);
      } catch (const ErrorReport& e) {
        return Utf8Of(e) == expected ? std::string()
                                     : "shown: " + Utf8Of(e) + "\nwanted: " + expected;
      }
      return "the read did not fail";
    });
    if (end.report.rfind(kSkipped, 0) == 0)
      continue;
    EXPECT_EQ(end.report, "");
  }
}

// A file that is not a journal file says so in one message, whatever it
// holds; a journal image (a binary file no larger than an image) adds
// which command reads it.
TEST(FileErrors, AFileThatIsNoJournalSaysSoInOneMessage) {
  test::TempDir dir;
  const std::string hint =
      "\nПохоже, это образ журнала, принятый с пульта: файл журнала из него делает команда "
      "\"journex-cli decode\".";
  std::string image(16000, '\0');
  image[0] = 3;
  image[512] = 0x16;
  std::string small_image(600, '\0');
  small_image[0] = 1;
  std::string text_file = "Отчет о работе\r\n\r\n";
  for (int i = 0; i < 400; ++i)
    text_file += "строка текста номер " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;  // UTF-8 text, or bytes as they are
    bool utf8;
    std::string message;  // after "Ошибка: файл "<path>" не является файлом журнала - "
    bool with_hint;
  };
  const Case cases[] = {
      {"a 12 KB text whose second line is empty", text_file, true,
       "его вторая строка пуста, а в файле журнала это строка события.", false},
      {"a text whose second line is short", "Привет\nмир\nи все\n", true,
       "его вторая строка (\"мир\") слишком коротка для строки события.", false},
      {"one line", "12345", false, "в нем нет ни одной строки событий.", false},
      {"a journal image", image, false, "в нем нет ни одной строки событий.", true},
      {"a short journal image", small_image, false, "в нем нет ни одной строки событий.", true},
      {"an image with a short second line", std::string("\x05\n\x01\x02\x03", 5), false,
       "его вторая строка слишком коротка для строки события.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / "file.mes";
    std::FILE* f = OpenFile(path, "wb");
    const std::string bytes = c.utf8 ? ToCp1251(c.bytes) : c.bytes;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    JournalTable journal = MakeStartupJournalTable();
    JournalTable report = MakeStartupJournalTable();
    try {
      OpenJournalFile(path, journal, report);
      ADD_FAILURE() << "opened";
    } catch (const ErrorReport& e) {
      EXPECT_EQ(Utf8Of(e), "Ошибка: файл \"" + Utf8FromPath(path) +
                               "\" не является файлом журнала - " + c.message +
                               (c.with_hint ? hint : ""));
    }
    EXPECT_TRUE(IsJournalEmpty(journal));
    // A text file is never taken for an image.
    EXPECT_EQ(JournalImageHint(path).empty(), !c.with_hint);
  }
}

// The reasons of the system's codes, those no test can bring about here
// included.
TEST(FileErrors, TheReasonOfEachCode) {
  struct Case {
    int code;
    FileAction action;
    const char* reason;
  };
  const Case cases[] = {
      {ENOENT, FileAction::kWrite, "папка не существует"},
      {ENOENT, FileAction::kRead, "файл не найден"},
      {EACCES, FileAction::kWrite, "доступ запрещен"},
      {EPERM, FileAction::kRead, "доступ запрещен"},
      {ENOSPC, FileAction::kWrite, "диск заполнен"},
      {EROFS, FileAction::kWrite, "носитель только для чтения"},
      {ENAMETOOLONG, FileAction::kWrite, "слишком длинное имя файла"},
      {EIO, FileAction::kRead, "ошибка ввода-вывода (диск или носитель неисправен)"},
      {EMFILE, FileAction::kRead, "открыто слишком много файлов"},
      {0, FileAction::kWrite, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(SystemErrorReason({c.code}, c.action)), c.reason) << c.code;
  // Any other code: the system's own text, with the code.
  const std::string other = ToUtf8(SystemErrorReason({EXDEV}, FileAction::kWrite));
  EXPECT_EQ(other.rfind("системная ошибка " + std::to_string(EXDEV) + " (", 0), 0u) << other;
  EXPECT_GT(other.size(), std::string("системная ошибка 18 ()").size()) << other;
  // Without a reason the message still names the file.
  EXPECT_EQ(ToUtf8(CannotWriteText("j.mes", {})), "Ошибка: не удается записать файл \"j.mes\".");
}

}  // namespace
}  // namespace journex
