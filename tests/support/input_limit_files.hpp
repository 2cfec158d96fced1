// Files beyond the program's input limits, and the error report a reader
// gives for them (POSIX systems).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.hpp"

namespace journex::test {

// A file of `size` bytes that takes no room on the disk: the refusal must
// come before any of it is read.
inline void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// The text of the error report that `command` raises.
inline std::string ErrorOf(const std::function<void()>& command) {
  try {
    command();
  } catch (const ErrorReport& e) {
    return e.Text();
  }
  return "(no error report)";
}

}  // namespace journex::test
