#include "files/safe_writer.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailWrite(const fs::path& path, SystemError error) {
  throw ErrorReport(CannotWriteText(path, error));
}

}  // namespace

// The temporary file's name: the target's name, hidden, with the process
// and a counter after it. The longest name most file systems take is 255
// bytes; a target's name near that length is shortened in the temporary
// name, so that every name that can be saved at all can be saved safely.
fs::path TemporaryNameBeside(const fs::path& target) {
  constexpr std::size_t kLongestName = 255;
  static std::atomic<unsigned> counter{0};
  fs::path::string_type name = target.filename().native();
  const std::string suffix_text =
      ".tmp-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(counter++);
  const fs::path::string_type suffix(suffix_text.begin(), suffix_text.end());
  if (1 + name.size() + suffix.size() > kLongestName)
    name.resize(kLongestName - 1 - suffix.size());
  return target.parent_path() / (fs::path::string_type(1, '.') + name + suffix);
}

ByteOutput::ByteOutput(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {
  buffer_.reserve(kBlock);
}

void ByteOutput::Flush() {
  if (sink_ && !buffer_.empty()) {
    sink_(buffer_);
    buffer_.clear();
  }
}

namespace {

// The file a path names: a link is written through to the file it names
// rather than replaced. False when the link cannot be followed.
bool ResolveTarget(const fs::path& requested, fs::path& target) {
  std::error_code ec;
  target = requested;
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec)
      return false;
  }
  return true;
}

// A temporary name beside `target` that no file has: a name that an
// earlier program with this process's id left behind is passed over.
fs::path FreeTemporaryName(const fs::path& target) {
  std::error_code ec;
  fs::path temp = TemporaryNameBeside(target);
  for (int tries = 0; tries < 100 && fs::exists(fs::symlink_status(temp, ec)); ++tries)
    temp = TemporaryNameBeside(target);
  return temp;
}

bool WriteTemporary(const fs::path& temp, const fs::path& target,
                    const std::function<void(ByteOutput&)>& produce, SystemError& error) {
  return WriteNewFile(
      temp, target,
      [&produce](const FileWrite& write) {
        ByteOutput out(write);
        produce(out);
        out.Flush();
      },
      error);
}

fs::path FolderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Puts a written temporary file in place of its target.
bool Replace(const fs::path& temp, const fs::path& target, SystemError& error) {
  if (testing::before_replacing_file != nullptr)
    testing::before_replacing_file(target);
  return PutInPlace(temp, target, error);
}

// Files written at the same time and put in place in their order: each
// waits for its turn, which comes once every file before it has had its
// own, and goes in place only when the file before it did.
class WritingTogether {
 public:
  explicit WritingTogether(std::span<const FileToWrite> files)
      : files_(files), ends_(files.size()) {}

  void Write(std::size_t i) {
    End& end = ends_[i];
    fs::path target;
    fs::path temp;
    bool written = false;
    SystemError error;  // told again when the file is tried on its own
    try {
      if (ResolveTarget(files_[i].path, target)) {
        temp = FreeTemporaryName(target);
        written = WriteTemporary(temp, target, files_[i].produce, error);
      }
    } catch (...) {
      end.error = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [this, i] { return turns_done_ == i; });
    const bool previous_in_place = i == 0 || ends_[i - 1].in_place;
    lock.unlock();
    if (written) {
      try {
        if (previous_in_place) {
          end.in_place = Replace(temp, target, error);
          if (end.in_place)
            end.folder = FolderOf(target);
        } else {
          std::error_code ec;
          fs::remove(temp, ec);
        }
      } catch (...) {
        end.error = std::current_exception();
      }
    }
    lock.lock();
    ++turns_done_;
    turn_.notify_all();
  }

  // The first file not in place, or the number of files.
  std::size_t FirstNotInPlace() const {
    std::size_t i = 0;
    while (i < ends_.size() && ends_[i].in_place)
      ++i;
    return i;
  }
  std::exception_ptr ErrorOf(std::size_t i) const { return ends_[i].error; }
  // Makes the renames durable: each folder a file went into is flushed
  // once, after the last of them.
  void FlushFolders() const {
    std::vector<fs::path> flushed;
    for (const End& end : ends_) {
      if (end.in_place && std::find(flushed.begin(), flushed.end(), end.folder) == flushed.end()) {
        FlushFolder(end.folder);
        flushed.push_back(end.folder);
      }
    }
  }

 private:
  struct End {
    bool in_place = false;
    fs::path folder;           // where it went in place
    std::exception_ptr error;  // thrown by its `produce`
  };
  std::span<const FileToWrite> files_;
  std::vector<End> ends_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::size_t turns_done_ = 0;
};

}  // namespace

void WriteFileSafely(const fs::path& requested, const std::function<void(ByteOutput&)>& produce) {
  fs::path target;
  if (!ResolveTarget(requested, target))
    FailWrite(requested, LastSystemError());
  const fs::path temp = FreeTemporaryName(target);
  SystemError error;
  if (!WriteTemporary(temp, target, produce, error) || !Replace(temp, target, error))
    FailWrite(requested, error);
  FlushFolder(FolderOf(target));
}

void WriteFilesSafely(std::span<const FileToWrite> files) {
  if (files.empty())
    return;
  WritingTogether together(files);
  std::vector<std::thread> threads;
  std::vector<std::size_t> on_this_thread{0};
  for (std::size_t i = 1; i < files.size(); ++i) {
    try {
      threads.emplace_back([&together, i] { together.Write(i); });
    } catch (const std::system_error&) {
      on_this_thread.push_back(i);
    }
  }
  for (std::size_t i : on_this_thread)
    together.Write(i);
  for (std::thread& thread : threads)
    thread.join();
  together.FlushFolders();
  const std::size_t first = together.FirstNotInPlace();
  if (first == files.size())
    return;
  if (const std::exception_ptr error = together.ErrorOf(first))
    std::rethrow_exception(error);
  for (std::size_t i = first; i < files.size(); ++i)
    WriteFileSafely(files[i].path, files[i].produce);
}

void IgnoreFileSizeLimitSignal() {
#ifndef _WIN32
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace journex
