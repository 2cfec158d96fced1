// Pieces shared by the fuzz targets: reading typed values off the front of
// the fuzzer's bytes, and a private scratch folder for targets that need a
// real file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace journex::fuzz {

// Stops the run with a message: a property of the program did not hold.
[[noreturn]] inline void Violated(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds)
    Violated(what);
}

// Takes values off the front of the input; past its end every value is 0.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (bytes_.empty())
      return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  bool Bool() { return (Byte() & 1) != 0; }
  std::int32_t Int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | Byte();
    return static_cast<std::int32_t>(v);
  }
  // Everything up to the first `separator` (or to the end), which is
  // consumed with it.
  std::string_view Until(std::string_view separator) {
    const std::size_t at = bytes_.find(separator);
    const std::string_view part = bytes_.substr(0, at);
    bytes_.remove_prefix(at == std::string_view::npos ? bytes_.size() : at + separator.size());
    return part;
  }
  std::string_view Rest() {
    const std::string_view rest = bytes_;
    bytes_ = {};
    return rest;
  }

 private:
  std::string_view bytes_;
};

// A folder of this process's own, made on first use and removed with
// everything in it when the process ends normally. Memory-backed when the
// machine has /dev/shm, so the safe writer's flushes cost nothing.
class ScratchFolder {
 public:
  static const std::filesystem::path& Path() {
    static const ScratchFolder folder;
    return folder.path_;
  }

 private:
  ScratchFolder() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec))
      base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "journex-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      Violated("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

// Writes `bytes` to `path` as they are (no line ends added).
inline void PutFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    Violated("cannot write a scratch file");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace journex::fuzz
