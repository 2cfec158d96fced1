/*
 * Converts between UTF-8 and Windows-1251 by way of Unicode code points. Going out, CodePoint
 * turns each byte into a code point and AppendUtf8 encodes it; coming in, ToCp1251 decodes a
 * sequence and ByteOf looks for its byte. ASCII and the main Cyrillic block are computed by
 * offset, and only 0x80 to 0xBF go through the table. Input that cannot be converted yields '?'
 * and does not stop the conversion.
 */
#include "base/text.hpp"

#include <array>
#include <cstdint>

namespace journex {
namespace {

// Unicode code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char32_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t CodePoint(unsigned char byte) {
  if (byte < 0x80)
    return byte;
  if (byte >= 0xC0)
    return 0x0410 + (byte - 0xC0);
  return kUpper[byte - 0x80];
}

int ByteOf(char32_t cp) {
  if (cp < 0x80)
    return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F)
    return static_cast<int>(0xC0 + (cp - 0x0410));
  // U+FFFD is left out because in the table it only marks the unassigned byte 0x98; matching it
  // would give that byte instead of '?'.
  for (std::size_t i = 0; i < kUpper.size(); ++i) {
    if (kUpper[i] == cp && cp != 0xFFFD)
      return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Three bytes are enough, since CodePoint yields nothing above 0xFFFF. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the text, so a sequence cut off at the end is
    // refused before any byte past it is read.
    bool valid = i + extra < utf8.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x416, which
        // ByteOf maps to 0xC6.
        cp = (cp << 6) | (next & 0x3F);
      }
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: D0 41
    // gives "?A".
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    i += extra + 1;
    const int byte = ByteOf(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char c : cp1251)
    AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Decimal(long long value) {
  return std::to_string(value);
}

}  // namespace journex
