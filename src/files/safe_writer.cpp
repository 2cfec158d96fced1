#include "files/safe_writer.hpp"

#include <atomic>
#include <csignal>
#include <string>
#include <system_error>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailWrite(const fs::path& path) {
  throw ErrorReport(Ru("Ошибка: не удается записать файл \"") + PathText(path) + "\".");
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

void WriteFileSafely(const fs::path& requested, const std::function<void(ByteOutput&)>& produce) {
  std::error_code ec;
  fs::path target = requested;
  // Write through a link to the file it names rather than replacing the link.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec)
      FailWrite(requested);
  }
  // A name that an earlier program with this process's id left behind is
  // passed over.
  fs::path temp = TemporaryNameBeside(target);
  for (int tries = 0; tries < 100 && fs::exists(fs::symlink_status(temp, ec)); ++tries)
    temp = TemporaryNameBeside(target);
  const bool replaced = ReplaceFileContents(temp, target, [&produce](const FileWrite& write) {
    ByteOutput out(write);
    produce(out);
    out.Flush();
  });
  if (!replaced)
    FailWrite(requested);
}

void IgnoreFileSizeLimitSignal() {
#ifndef _WIN32
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace journex
