// Why the system refused a file: the error code of the call that failed
// (errno on POSIX systems, GetLastError() on Windows), and its reason in
// Russian for the messages that name the file. The same few reasons read
// alike on every system: no such folder, access denied, disk full,
// read-only medium, name too long; any other code gives the system's own
// text.
#pragma once

#include <filesystem>
#include <string>

namespace journex {

struct SystemError {
  int code = 0;  // 0: no reason known
};

// The code of the last failed call of this thread: errno, or on Windows
// GetLastError() (which the C library's calls set as well).
SystemError LastSystemError();

enum class FileAction { kRead, kWrite };

// The reason of `error` for a file read or written, Windows-1251, without a
// final full stop: "папка не существует", "доступ запрещен", ... Empty
// when no reason is known.
std::string SystemErrorReason(SystemError error, FileAction action);

// The error report texts of a file that cannot be read or written, with
// the reason after the name when one is known:
//   Ошибка: не удается записать файл "D:\a.mes" - диск заполнен.
// A name that is a folder, and a folder that does not exist, are told as
// such whatever the code says (Windows tells both as other codes).
std::string CannotReadText(const std::filesystem::path& path, SystemError error);
std::string CannotWriteText(const std::filesystem::path& path, SystemError error);

}  // namespace journex
