// The one safe writer: every file the program writes goes through it. The
// bytes go to a new temporary file in the target's folder, are flushed to
// the disk, and the temporary file then replaces the target in one step;
// on any failure, or an exception from whoever produces the bytes, the
// target keeps its previous content and the temporary file is removed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/system_error.hpp"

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
  // Room for `count` more bytes, written through the pointer returned;
  // Taken(end) then keeps what was written before `end` and drops the
  // rest of the room. Nothing may be appended in between.
  char* Room(std::size_t count) {
    if (sink_ && buffer_.size() + count > kBlock)
      Flush();
    const std::size_t size = buffer_.size();
    buffer_.resize(size + count);
    return buffer_.data() + size;
  }
  void Taken(const char* end) { buffer_.resize(static_cast<std::size_t>(end - buffer_.data())); }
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

struct FileToWrite {
  std::filesystem::path path;
  std::function<void(ByteOutput& out)> produce;
};
// Writes the files as WriteFileSafely writes each, in their order, and
// ends as the same calls one after another would: a file is put in place
// only once every file before it is, and the first file that cannot be
// written raises its ErrorReport (or the exception from its `produce`)
// with the files before it in place and the ones after it as they were.
// The files are produced and flushed at the same time, each but the first
// on a thread of its own, so `produce` may only read what they share; the
// renames are made durable together, by one flush of each folder. A
// file whose writing failed while others were written beside it is tried
// once more on its own (a disk with room for one file at a time).
void WriteFilesSafely(std::span<const FileToWrite> files);

// A write beyond the process's file-size limit then fails, and the safe
// writer reports it and removes its temporary file, instead of the system
// ending the program there (what SIGXFSZ does by default). The programs
// call it once at start-up.
void IgnoreFileSizeLimitSignal();

// The platform's half, in three steps. WriteNewFile creates the new file
// `temp` (which must not exist yet) with the target's permissions where the
// system has them, writes to it what `produce` hands to its FileWrite and
// flushes it to the disk; false on any failure, with `temp` removed and
// `error` the failed call's code, and an exception from `produce` also
// removes `temp` and passes on. PutInPlace puts `temp` in place of `target`
// in one step; false on failure, with `error` set, `temp` removed and
// `target` as it was. FlushFolder makes the renames done in `folder`
// durable.
using FileWrite = std::function<void(std::string_view bytes)>;
// What a FileWrite throws when the system refuses the bytes.
struct FileWriteFailed {
  SystemError error;
};
bool WriteNewFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                  const std::function<void(const FileWrite& write)>& produce, SystemError& error);
bool PutInPlace(const std::filesystem::path& temp, const std::filesystem::path& target,
                SystemError& error);
void FlushFolder(const std::filesystem::path& folder);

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
