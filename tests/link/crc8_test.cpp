#include "link/crc8.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "link/transfer.hpp"

namespace journex {
namespace {

TEST(Crc8, KnownValues) {
  // Single bytes: the table the CRC is computed with.
  const std::pair<std::uint8_t, std::uint8_t> single[] = {
      {0, 0x00}, {1, 0x5E}, {2, 0xBC}, {3, 0xE2}, {255, 0x35}};
  for (const auto& [byte, crc] : single)
    EXPECT_EQ(Crc8(std::span(&byte, 1)), crc) << int{byte};
  // The check value of this CRC over the digits 1 to 9.
  constexpr std::string_view digits = "123456789";
  const std::vector<std::uint8_t> bytes(digits.begin(), digits.end());
  EXPECT_EQ(Crc8(bytes), 0xA1);
  EXPECT_EQ(Crc8({}), 0x00);
}

TEST(Crc8, AcknowledgementBytes) {
  EXPECT_EQ(BuildAcknowledgement(0), (Acknowledgement{0xAA, 0xFD, 0x0F, 0x00, 0x00, 0x3D}));
  EXPECT_EQ(BuildAcknowledgement(1), (Acknowledgement{0xAA, 0xFD, 0x0F, 0x01, 0x00, 0xF9}));
  // Only the low 8 bits of the index are sent.
  EXPECT_EQ(BuildAcknowledgement(256), BuildAcknowledgement(0));
  // A message followed by its own CRC has the CRC 0.
  EXPECT_EQ(Crc8(BuildAcknowledgement(77)), 0);
}

}  // namespace
}  // namespace journex
