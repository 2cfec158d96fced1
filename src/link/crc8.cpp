/*
 * Computes the checksum by table lookup, with the table built at compile time and its first
 * entries checked by a static_assert. An empty span gives 0.
 */
#include "link/crc8.hpp"

#include <array>

namespace journex {
namespace {

constexpr std::array<std::uint8_t, 256> BuildTable() {
  std::array<std::uint8_t, 256> table{};
  // Entry i is the register after eight shifts starting from i: 1 passes through 8C, 46, 23, 9D,
  // C2, 61 and BC to end at 5E.
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0x8Cu : crc >> 1;  // 0x8C: 0x31 reflected
    table[i] = static_cast<std::uint8_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = BuildTable();
static_assert(kTable[0] == 0x00 && kTable[1] == 0x5E && kTable[2] == 0xBC && kTable[3] == 0xE2);

}  // namespace

std::uint8_t Crc8(std::span<const std::uint8_t> bytes) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes)
    crc = kTable[crc ^ byte];
  return crc;
}

}  // namespace journex
