#include "base/text.hpp"

#include <gtest/gtest.h>

namespace journex {
namespace {

TEST(Text, ConvertsEveryCp1251ByteToUtf8AndBack) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98)
      continue;  // unassigned in the code page
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(ToCp1251(ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(Text, KnownLettersMapToTheirBytes) {
  EXPECT_EQ(Ru("№"), "\xB9");
  EXPECT_EQ(Ru("АЯая"), "\xC0\xDF\xE0\xFF");
  EXPECT_EQ(Ru("Ёё"), "\xA8\xB8");
  EXPECT_EQ(ToUtf8("\xD0"), "Р");  // Cyrillic Er, not the separator
}

TEST(Text, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(ToCp1251("a€b"),
            "a\x88"
            "b");
  EXPECT_EQ(ToCp1251("日"), "?");
  EXPECT_EQ(ToCp1251("\xD0"), "?");  // a truncated UTF-8 sequence
  EXPECT_EQ(ToUtf8("\x98"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace journex
