/*
 * Converts file names between UTF-8 text and paths through char8_t strings, which std::filesystem
 * takes as UTF-8 on every system; Windows-1251 text is made from that UTF-8.
 */
#include "base/platform.hpp"

#include "base/text.hpp"

namespace journex {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string PathText(const std::filesystem::path& path) {
  return ToCp1251(Utf8FromPath(path));
}

}  // namespace journex
