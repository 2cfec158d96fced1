#include "cli_support.hpp"

#include <cstdio>

#include "journal/text.hpp"

namespace journex::cli {

void Say(const std::string& cp1251) {
  const std::string text = ToUtf8(cp1251) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void SayError(const std::string& cp1251) {
  const std::string text = ToUtf8(cp1251) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace journex::cli
