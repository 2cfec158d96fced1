// A journal image as a panel in use would hold it: events of every code,
// named and unnamed partitions, unit indexes, and times that rise from the
// oldest event (at the ring start) round the ring to the newest.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "journal/image.hpp"

namespace o340 {

struct JournalShape {
  unsigned events = 300;    // at most 968, the record slots of the image
  unsigned ring_start = 0;  // below `events` (or 0)
  std::uint32_t seed = 1;
  // The events follow this moment; a random hour of 2007 to 2024 when
  // absent.
  std::optional<std::chrono::sys_seconds> after = std::nullopt;
  // Each event comes 1 to this many seconds after the one before.
  unsigned max_step_seconds = 4 * 3600;
};

// The image; `newest`, when given, receives the moment of the last event.
journex::JournalImage GenerateJournalImage(const JournalShape& shape,
                                           std::chrono::sys_seconds* newest = nullptr);

}  // namespace o340
