// A journal image as a panel in use would hold it: events of every code,
// named and unnamed partitions, unit indexes, and times that rise from the
// oldest event (at the ring start) round the ring to the newest.
#pragma once

#include <cstdint>

#include "journal/image.hpp"

namespace o340 {

struct JournalShape {
  unsigned events = 300;    // at most 968, the record slots of the image
  unsigned ring_start = 0;  // below `events` (or 0)
  std::uint32_t seed = 1;
};

journex::JournalImage GenerateJournalImage(const JournalShape& shape);

}  // namespace o340
