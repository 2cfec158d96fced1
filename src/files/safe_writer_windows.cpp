// The safe writer's steps on Windows: a new file beside the target, written
// and flushed; moved over the target with write-through.
// windows.h first: the other system headers build on it.
#include <windows.h>

#include <algorithm>

#include "files/safe_writer.hpp"
#include "files/safe_writer_windows.hpp"

namespace journex {
namespace fs = std::filesystem;

Win32FileCalls& SafeWriterCalls() {
  static Win32FileCalls calls;
  return calls;
}

bool WriteNewFile(const fs::path& temp, const fs::path&,
                  const std::function<void(const FileWrite& write)>& produce, SystemError& error) {
  const Win32FileCalls& calls = SafeWriterCalls();
  const HANDLE file = calls.create_file(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastSystemError();
    return false;
  }
  bool ok = true;
  // The first failure's code is the one told.
  const auto failed = [&ok, &error] {
    if (ok)
      error = LastSystemError();
    ok = false;
  };
  const FileWrite write = [&calls, file](std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      DWORD written = 0;
      if (calls.write_file(file, data, chunk, &written, nullptr) == FALSE || written == 0)
        throw FileWriteFailed{LastSystemError()};
      data += written;
      left -= written;
    }
  };
  try {
    produce(write);
  } catch (const FileWriteFailed& failure) {
    error = failure.error;
    ok = false;
  } catch (...) {
    calls.close_handle(file);
    calls.delete_file(temp.c_str());
    throw;
  }
  if (ok && calls.flush_file_buffers(file) == FALSE)
    failed();
  if (calls.close_handle(file) == FALSE)
    failed();
  if (!ok)
    calls.delete_file(temp.c_str());
  return ok;
}

bool PutInPlace(const fs::path& temp, const fs::path& target, SystemError& error) {
  const Win32FileCalls& calls = SafeWriterCalls();
  if (calls.move_file(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
    return true;
  }
  error = LastSystemError();
  calls.delete_file(temp.c_str());
  return false;
}

// The move is written through: nothing is left to flush.
void FlushFolder(const fs::path&) {}

}  // namespace journex
