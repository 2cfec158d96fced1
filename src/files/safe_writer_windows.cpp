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
                  const std::function<void(const FileWrite& write)>& produce) {
  const Win32FileCalls& calls = SafeWriterCalls();
  const HANDLE file = calls.create_file(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  bool ok = true;
  const FileWrite write = [&calls, file](std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      DWORD written = 0;
      if (calls.write_file(file, data, chunk, &written, nullptr) == FALSE || written == 0)
        throw FileWriteFailed{};
      data += written;
      left -= written;
    }
  };
  try {
    produce(write);
  } catch (const FileWriteFailed&) {
    ok = false;
  } catch (...) {
    calls.close_handle(file);
    calls.delete_file(temp.c_str());
    throw;
  }
  if (ok)
    ok = calls.flush_file_buffers(file) != FALSE;
  if (calls.close_handle(file) == FALSE)
    ok = false;
  if (!ok)
    calls.delete_file(temp.c_str());
  return ok;
}

bool PutInPlace(const fs::path& temp, const fs::path& target) {
  const Win32FileCalls& calls = SafeWriterCalls();
  if (calls.move_file(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
    return true;
  }
  calls.delete_file(temp.c_str());
  return false;
}

// The move is written through: nothing is left to flush.
void FlushFolder(const fs::path&) {}

}  // namespace journex
