#include "base/system_error.hpp"

#include <system_error>

#include "base/platform.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// The reason the name itself gives, whatever the code: a folder where a
// file is to be, or a folder that is not there.
std::string ReasonOfName(const fs::path& path, FileAction action) {
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return Ru("под этим именем на диске папка, а не файл");
  if (action == FileAction::kWrite && path.has_parent_path()) {
    const fs::path folder = path.parent_path();
    if (!fs::exists(folder, ec) && !ec)
      return Ru("папка \"") + PathText(folder) + Ru("\" не существует");
  }
  return {};
}

std::string FileErrorText(const char* verb_utf8, const fs::path& path, SystemError error,
                          FileAction action) {
  std::string reason = ReasonOfName(path, action);
  if (reason.empty())
    reason = SystemErrorReason(error, action);
  std::string text = Ru("Ошибка: не удается ") + Ru(verb_utf8) + Ru(" файл \"") + PathText(path) +
                     "\"";
  if (!reason.empty())
    text += " - " + reason;
  return text + ".";
}

}  // namespace

std::string CannotReadText(const fs::path& path, SystemError error) {
  return FileErrorText("прочитать", path, error, FileAction::kRead);
}

std::string CannotWriteText(const fs::path& path, SystemError error) {
  return FileErrorText("записать", path, error, FileAction::kWrite);
}

}  // namespace journex
