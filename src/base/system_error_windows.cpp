// The reasons of Windows' error codes: the usual ones in the program's
// words, any other in the system's own text (in Russian where the system
// has it).
#include <windows.h>

#include "base/system_error.hpp"
#include "base/text.hpp"

namespace journex {

// The next API call may replace the thread's code, so take it first. The unsigned DWORD is kept as
// an int, and SystemErrorReason casts it back before comparing.
SystemError LastSystemError() {
  return {static_cast<int>(::GetLastError())};
}

namespace {

// The system's text of a code, as UTF-8; empty when it has none.
std::string SystemText(DWORD code) {
  // Russian is tried first; language 0 then lets the system choose by its own order of languages.
  // A failed lookup only moves on to the next pass.
  for (const DWORD language : {DWORD{MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)}, DWORD{0}}) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and stores its
    // address through the pointer argument, hence the cast of &text. IGNORE_INSERTS leaves
    // placeholders such as %1 as they are, since no arguments are passed for them.
    const DWORD size = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (size == 0 || text == nullptr)
      continue;
    // Copied so that the system's buffer can be released at once with LocalFree.
    std::wstring wide(text, size);
    ::LocalFree(text);
    // System messages usually end in a full stop and a line break, which would spoil the
    // parentheses the text is put into.
    while (!wide.empty() &&
           (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
            wide.back() == L'.'))
      wide.pop_back();
    // The first call only measures, the second fills the string. The length is passed explicitly,
    // so no terminating null is counted.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                            nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          bytes, nullptr, nullptr);
    return utf8;
  }
  return {};
}

}  // namespace

std::string SystemErrorReason(SystemError error, FileAction action) {
  const bool writing = action == FileAction::kWrite;
  switch (static_cast<DWORD>(error.code)) {
    case 0:
      return {};
    case ERROR_FILE_NOT_FOUND:
      // As with errno, a file not found while writing is told as a missing folder.
      return writing ? Ru("папка не существует") : Ru("файл не найден");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
      return Ru("папка не существует");
    case ERROR_ACCESS_DENIED:
      return Ru("доступ запрещен");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Ru("диск заполнен");
    case ERROR_WRITE_PROTECT:
      return Ru("носитель только для чтения");
    case ERROR_FILENAME_EXCED_RANGE:
      return Ru("слишком длинное имя файла");
    case ERROR_INVALID_NAME:
      return Ru("недопустимое имя файла");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Ru("файл занят другой программой");
    case ERROR_NOT_READY:
      return Ru("устройство не готово (нет носителя)");
    case ERROR_FILE_TOO_LARGE:
      return Ru("файл больше, чем позволяет диск или система");
    default:
      break;
  }
  const std::string text = SystemText(static_cast<DWORD>(error.code));
  std::string reason = Ru("системная ошибка ") + Decimal(error.code);
  // A code the system has no text for still gives a reason, with the number alone and no empty
  // parentheses.
  if (!text.empty())
    reason += " (" + ToCp1251(text) + ")";
  return reason;
}

}  // namespace journex
