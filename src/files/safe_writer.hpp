// The one safe writer: every file the program writes goes through it. The
// bytes go to a new temporary file in the target's folder, are flushed to
// the disk, and the temporary file then replaces the target in one step;
// on any failure, or an exception from whoever produces the bytes, the
// target keeps its previous content and the temporary file is removed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace journex {

// The bytes of a file on their way out. Written to a file, they are handed
// on in blocks as they come, so a large file is never held whole; without
// a file they are gathered in Text().
class ByteOutput {
 public:
  ByteOutput() = default;
  explicit ByteOutput(std::function<void(std::string_view)> sink);
  ByteOutput(const ByteOutput&) = delete;
  ByteOutput& operator=(const ByteOutput&) = delete;

  void Append(std::string_view bytes) {
    if (sink_ && buffer_.size() + bytes.size() > kBlock) {
      Flush();
      if (bytes.size() > kBlock) {
        sink_(bytes);
        return;
      }
    }
    buffer_.append(bytes);
  }
  void AppendBlanks(std::size_t count) {
    if (sink_ && buffer_.size() + count > kBlock)
      Flush();
    buffer_.append(count, ' ');
  }
  void AppendLineEnd() { Append("\r\n"); }
  void AppendLine(std::string_view line) {
    Append(line);
    AppendLineEnd();
  }
  // Hands what is gathered to the file.
  void Flush();
  std::string& Text() { return buffer_; }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;
  std::function<void(std::string_view)> sink_;
  std::string buffer_;
};

// Writes the bytes `produce` hands to `out`, as they come, to a temporary
// file in the target's folder, flushes it to the disk and renames it over
// the target. On any failure the target keeps its previous content and an
// ErrorReport names the file; an exception from `produce` also leaves the
// previous file as it was.
void WriteFileSafely(const std::filesystem::path& path,
                     const std::function<void(ByteOutput& out)>& produce);
// A write beyond the process's file-size limit then fails, and the safe
// writer reports it and removes its temporary file, instead of the system
// ending the program there (what SIGXFSZ does by default). The programs
// call it once at start-up.
void IgnoreFileSizeLimitSignal();

// The platform's half: creates the new file `temp` (which must not exist
// yet), writes to it what `produce` hands to its FileWrite, flushes it to
// the disk and puts it in place of `target` in one step, keeping the
// target's permissions where the system has them. False on any failure,
// with `temp` removed and `target` as it was; an exception from `produce`
// also removes `temp` and passes on.
using FileWrite = std::function<void(std::string_view bytes)>;
struct FileWriteFailed {};
bool ReplaceFileContents(const std::filesystem::path& temp, const std::filesystem::path& target,
                         const std::function<void(const FileWrite& write)>& produce);

// The temporary file's name beside `target`.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

}  // namespace journex

namespace journex::testing {

// A point inside the safe writer for tests of an interrupted write: called
// once the temporary file is written and flushed to the disk, just before
// it replaces `target`. Nothing in the program sets it; a test sets it in a
// child process and stops the process there.
inline void (*before_replacing_file)(const std::filesystem::path& target) = nullptr;

}  // namespace journex::testing
