// CRC-8 of the panel's packets and acknowledgements: the Dallas/Maxim 1-Wire
// CRC (polynomial x^8 + x^5 + x^4 + 1, least significant bit first, initial
// value 0, no final inversion), a byte at a time from a 256-entry table.
#pragma once

#include <cstdint>
#include <span>

namespace journex {

// crc = table[crc ^ byte] for every byte in order, starting from 0.
std::uint8_t Crc8(std::span<const std::uint8_t> bytes);

}  // namespace journex
