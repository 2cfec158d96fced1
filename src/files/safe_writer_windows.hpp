// The system calls the safe writer makes on Windows, through a table that
// tests may change to watch the steps and to make one of them fail.
#pragma once

#include <windows.h>

namespace journex {

struct Win32FileCalls {
  decltype(&::CreateFileW) create_file = &::CreateFileW;
  decltype(&::WriteFile) write_file = &::WriteFile;
  decltype(&::FlushFileBuffers) flush_file_buffers = &::FlushFileBuffers;
  decltype(&::CloseHandle) close_handle = &::CloseHandle;
  decltype(&::MoveFileExW) move_file = &::MoveFileExW;
  decltype(&::DeleteFileW) delete_file = &::DeleteFileW;
};

Win32FileCalls& SafeWriterCalls();

}  // namespace journex
