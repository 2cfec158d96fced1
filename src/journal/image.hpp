// The journal image as the transfer gathers it from the panel: 16000 bytes,
// filled with the 128-byte payloads of the accepted packets in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace journex {

inline constexpr std::size_t kImageSize = 16000;
inline constexpr std::size_t kPayloadSize = 128;
inline constexpr std::size_t kMaxPayloads = kImageSize / kPayloadSize;  // 125
inline constexpr std::size_t kRecordsOffset = 512;
inline constexpr std::size_t kRecordSize = 16;
inline constexpr std::size_t kMaxSlots = (kImageSize - kRecordsOffset) / kRecordSize;  // 968

using JournalImage = std::array<std::uint8_t, kImageSize>;

// Event count Q (bytes 0-1, big-endian).
inline unsigned EventCount(const JournalImage& image) {
  return image[0] * 256u + image[1];
}
// Ring start K (bytes 2-3, big-endian): the slot of the oldest event.
inline unsigned RingStart(const JournalImage& image) {
  return image[2] * 256u + image[3];
}
// Name index of partition p (1 to 16).
inline std::uint8_t PartitionNameIndex(const JournalImage& image, unsigned p) {
  return image[3 + p];
}
// First byte of record slot s (0 to 967).
inline const std::uint8_t* EventRecord(const JournalImage& image, std::size_t slot) {
  return image.data() + kRecordsOffset + kRecordSize * slot;
}

}  // namespace journex
