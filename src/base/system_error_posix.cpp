// The reasons of errno codes.
#include <cerrno>
#include <cstring>

#include "base/system_error.hpp"
#include "base/text.hpp"

namespace journex {

// Read the code right after the failed call, before any other library call: a later one may
// overwrite errno.
SystemError LastSystemError() {
  return {errno};
}

std::string SystemErrorReason(SystemError error, FileAction action) {
  const bool writing = action == FileAction::kWrite;
  switch (error.code) {
    case 0:
      return {};
    // When writing, a missing file would normally just be created, so ENOENT then points at a
    // folder missing from the path; when reading, the file itself is the likelier cause.
    case ENOENT:
      return writing ? Ru("папка не существует") : Ru("файл не найден");
    case ENOTDIR:
      return Ru("часть пути - файл, а не папка");
    case EACCES:
    case EPERM:
      return Ru("доступ запрещен");
    case ENOSPC:
      return Ru("диск заполнен");
#ifdef EDQUOT
    // POSIX systems differ in whether they define this code, hence the guard around the case.
    case EDQUOT:
      return Ru("диск заполнен (исчерпана квота пользователя)");
#endif
    case EROFS:
      return Ru("носитель только для чтения");
    case ENAMETOOLONG:
      return Ru("слишком длинное имя файла");
    case EISDIR:
      return Ru("под этим именем на диске папка, а не файл");
    case EFBIG:
      return Ru("файл больше, чем позволяет диск или система");
    case EIO:
      return Ru("ошибка ввода-вывода (диск или носитель неисправен)");
    case EMFILE:
    case ENFILE:
      return Ru("открыто слишком много файлов");
    case EBUSY:
    case ETXTBSY:
      return Ru("файл занят другой программой");
    case ELOOP:
      return Ru("слишком много символьных ссылок в пути");
    // Codes without a phrase of their own fall out of the switch to the text below, which keeps
    // the number: "системная ошибка N (...)".
    default:
      break;
  }
  // The system's own text, which names the code too.
  return Ru("системная ошибка ") + Decimal(error.code) + " (" + ToCp1251(std::strerror(error.code)) +
         ")";
}

}  // namespace journex
