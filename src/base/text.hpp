// Texts of the program are Windows-1251 byte strings: one byte per
// character, so lengths and columns count bytes. The fixed texts are kept
// readable in the source as UTF-8 literals and converted once with Ru().
#pragma once

#include <string>
#include <string_view>

namespace journex {

// UTF-8 to Windows-1251. A character the code page lacks becomes '?'.
std::string ToCp1251(std::string_view utf8);

// Windows-1251 to UTF-8, for terminals and screens. The one unassigned
// byte (0x98) becomes U+FFFD.
std::string ToUtf8(std::string_view cp1251);

// A fixed text of the program, written in the source as UTF-8.
inline std::string Ru(std::string_view utf8) {
  return ToCp1251(utf8);
}

// Plain decimal text without leading zeros.
std::string Decimal(long long value);

}  // namespace journex
