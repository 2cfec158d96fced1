#include "files/file_reader.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/system_error.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailRead(const fs::path& path, SystemError error) {
  throw ErrorReport(CannotReadText(path, error));
}

}  // namespace

namespace {

// Opens a file to read it whole, and tells its size (0 when the system does
// not tell one): ErrorReport naming it when it cannot be opened or is
// larger than `max_bytes`.
std::FILE* OpenWhole(const fs::path& path, std::uintmax_t max_bytes, std::uintmax_t& size) {
  std::error_code ec;
  size = 0;
  if (fs::is_regular_file(path, ec)) {
    size = fs::file_size(path, ec);
    if (ec)
      size = 0;
    else
      CheckFileSize(path, size, max_bytes);
  }
  std::FILE* file = fs::is_directory(path, ec) ? nullptr : OpenFile(path, "rb");
  if (file == nullptr)
    FailRead(path, LastSystemError());
  return file;
}

constexpr std::size_t kReadBlock = std::size_t{64} << 10;

// Reads the rest of `file` onto the end of `text`; ErrorReport when reading
// fails or the text would grow beyond `max_bytes` (a file that grows while
// it is read). The bytes go straight into the text's room, never first
// into a buffer of their own; only once the room is full are they read in
// blocks and appended.
void ReadRest(std::FILE* file, LargeText& text, const fs::path& path, std::uintmax_t max_bytes) {
  std::unique_ptr<char[]> block;
  for (;;) {
    const std::size_t room = text.capacity() - text.size();
    if (room == 0 && !block)
      block.reset(new char[kReadBlock]);
    const std::size_t want = room != 0 ? std::min(room, std::size_t{1} << 20) : kReadBlock;
    char* const into = room != 0 ? text.Unused() : block.get();
    const std::size_t got = std::fread(into, 1, want, file);
    if (got > max_bytes - std::min<std::uintmax_t>(max_bytes, text.size()))
      CheckFileSize(path, text.size() + got, max_bytes);
    if (room != 0)
      text.Grow(got);
    else
      text.append(std::string_view(block.get(), got));
    if (got < want)
      break;
  }
  if (std::ferror(file) != 0)
    FailRead(path, LastSystemError());
}

// Closes a file when it goes.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

LargeText ReadFileText(const fs::path& path, std::uintmax_t max_bytes) {
  std::uintmax_t size = 0;
  const OpenedFile file(OpenWhole(path, max_bytes, size));
  LargeText text;
  text.reserve(static_cast<std::size_t>(size));
  ReadRest(file.get(), text, path, max_bytes);
  return text;
}

std::string ReadFileBytes(const fs::path& path, std::uintmax_t max_bytes) {
  return std::string(ReadFileText(path, max_bytes));
}

// The reading thread of a large file: reads into the text's room, which it
// alone writes, and tells how far it got; the text itself is only touched
// by its owner, who takes in what has arrived.
class ArrivingText::Reader {
 public:
  Reader(std::FILE* file, char* into, std::size_t room)
      : file_(file), into_(into), room_(room), thread_([this] { Run(); }) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
  }

  // Bytes arrived, times two, plus one once the reader has ended.
  std::uint64_t Progress() const { return progress_.load(std::memory_order_acquire); }
  void WaitPast(std::uint64_t seen) const { progress_.wait(seen, std::memory_order_acquire); }
  // Whether reading failed, and why; known once the reader has ended.
  bool Failed() const { return failed_; }
  SystemError Error() const { return error_; }

 private:
  // Blocks of 1 MB: the first lines are ready soon, and the owner is woken
  // a few dozen times for a large archive.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  void Run() {
    std::size_t arrived = 0;
    while (arrived < room_ && !stop_.load(std::memory_order_relaxed)) {
      const std::size_t want = std::min(room_ - arrived, kBlock);
      const std::size_t got = std::fread(into_ + arrived, 1, want, file_);
      arrived += got;
      if (got < want) {
        failed_ = std::ferror(file_) != 0;
        if (failed_)
          error_ = LastSystemError();
        break;
      }
      progress_.store(std::uint64_t{arrived} << 1, std::memory_order_release);
      progress_.notify_all();
    }
    progress_.store((std::uint64_t{arrived} << 1) | 1, std::memory_order_release);
    progress_.notify_all();
  }

  std::FILE* const file_;
  char* const into_;
  const std::size_t room_;
  std::atomic<bool> stop_{false};
  bool failed_ = false;  // written before the end is told
  SystemError error_;
  std::atomic<std::uint64_t> progress_{0};
  std::thread thread_;  // last: it starts once the rest is set
};

namespace {

// Files from this size on are read on a thread of their own.
constexpr std::uintmax_t kReadAside = std::uintmax_t{4} << 20;

}  // namespace

ArrivingText::ArrivingText(std::shared_ptr<const LargeText> whole)
    : shared_(std::move(whole)), expected_(shared_->size()) {}

ArrivingText::ArrivingText(const fs::path& path, std::uintmax_t max_bytes)
    : path_(path), max_bytes_(max_bytes) {
  std::uintmax_t size = 0;
  OpenedFile file(OpenWhole(path, max_bytes, size));
  auto text = std::make_shared<LargeText>();
  text->reserve(static_cast<std::size_t>(size));
  expected_ = static_cast<std::size_t>(size);
  if (size >= kReadAside) {
    try {
      reader_ = std::make_unique<Reader>(file.get(), text->Unused(), expected_);
    } catch (const std::system_error&) {  // no thread to be had: read here
    }
  }
  if (reader_) {
    growing_ = text.get();
    file_ = file.release();
    whole_ = false;
  } else {
    ReadRest(file.get(), *text, path, max_bytes);
  }
  shared_ = std::move(text);
}

ArrivingText::~ArrivingText() {
  reader_.reset();
  if (file_ != nullptr)
    std::fclose(file_);
}

std::string_view ArrivingText::WholeLines(std::size_t known) {
  while (!whole_) {
    const std::uint64_t progress = reader_->Progress();
    const std::size_t arrived = static_cast<std::size_t>(progress >> 1);
    growing_->Grow(arrived - growing_->size());
    if ((progress & 1) != 0) {
      // The reader has ended; a file that grew meanwhile is read on here.
      const bool failed = reader_->Failed();
      const SystemError error = reader_->Error();
      reader_.reset();
      const OpenedFile file(std::exchange(file_, nullptr));
      if (failed)
        FailRead(path_, error);
      if (arrived == expected_)
        ReadRest(file.get(), *growing_, path_, max_bytes_);
      growing_ = nullptr;
      whole_ = true;
      break;
    }
    // Only what arrived since the last look is searched for an LF.
    const std::string_view text = *shared_;
    const std::size_t last_lf = text.substr(searched_).rfind('\n');
    if (last_lf != std::string_view::npos)
      lines_end_ = searched_ + last_lf + 1;
    searched_ = text.size();
    if (lines_end_ > known)
      return text.substr(0, lines_end_);
    reader_->WaitPast(progress);
  }
  return *shared_;
}

std::string_view ArrivingText::WaitForLines(std::size_t count) {
  std::string_view text = WholeLines();
  std::size_t at = 0;  // just after the last LF counted
  for (;;) {
    while (count > 0 && at < text.size()) {
      const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
      if (lf == nullptr)
        break;
      at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
      --count;
    }
    if (count == 0 || whole_)
      return text;
    text = WholeLines(text.size());
  }
}

}  // namespace journex
