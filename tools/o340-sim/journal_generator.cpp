/*
 * Fills a journal image from a seed: a header with count, ring start and partition name indexes,
 * then one ten-byte record per event. A single random generator feeds the choices in turn, so
 * adding or moving a draw changes what follows it for the same seed. Time only moves forward from
 * record to record, and the last moment can be handed back so that a caller can chain images.
 */
#include "journal_generator.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

namespace o340 {
namespace {

// 47 becomes 4 * 16 + 7 = 0x47; the value must be below 100.
std::uint8_t Bcd(unsigned value) {
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

}  // namespace

journex::JournalImage GenerateJournalImage(const JournalShape& shape,
                                           std::chrono::sys_seconds* newest) {
  using namespace std::chrono;
  if (shape.events > journex::kMaxSlots)
    throw std::invalid_argument("at most 968 events fit in the journal image");
  // An empty journal still accepts ring start 0, since the limit is never below 1.
  if (shape.ring_start >= std::max(shape.events, 1u))
    throw std::invalid_argument("the ring start must be below the event count");

  // Slots beyond the event count keep these zeros.
  journex::JournalImage image{};
  std::mt19937 random(shape.seed);
  auto pick = [&random](unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random);
  };

  image[0] = static_cast<std::uint8_t>(shape.events >> 8);
  image[1] = static_cast<std::uint8_t>(shape.events & 0xFF);
  image[2] = static_cast<std::uint8_t>(shape.ring_start >> 8);
  image[3] = static_cast<std::uint8_t>(shape.ring_start & 0xFF);
  // About one partition in four gets index 0; the others get 1 to 56. They occupy bytes 4 to 19.
  for (unsigned p = 1; p <= 16; ++p)
    image[3 + p] = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0 : pick(1, 56));

  // Every code once in each round of 42, in a shuffled order.
  std::vector<std::uint8_t> codes(42);
  std::iota(codes.begin(), codes.end(), std::uint8_t{0});
  // Days stop at 28 so that the date exists in whichever month is drawn.
  sys_seconds when = shape.after ? *shape.after
                                 : sys_days{year{2000 + static_cast<int>(pick(7, 24))} /
                                            month{pick(1, 12)} / day{pick(1, 28)}} +
                                       hours{pick(0, 23)};
  for (unsigned i = 0; i < shape.events; ++i) {
    if (i % codes.size() == 0)
      std::shuffle(codes.begin(), codes.end(), random);
    // With 300 events and ring start 298, events 0, 1 and 2 go to slots 298, 299 and 0.
    const unsigned slot = (shape.ring_start + i) % shape.events;
    std::uint8_t* record = image.data() + journex::kRecordsOffset + journex::kRecordSize * slot;
    // The step is at least one second even if the maximum is 0, so no two events share a time.
    when += seconds{pick(1, std::max(shape.max_step_seconds, 1u))};
    const sys_days date = floor<days>(when);
    const year_month_day ymd{date};
    const hh_mm_ss<seconds> time{when - date};
    record[0] = codes[i % codes.size()];
    record[1] = static_cast<std::uint8_t>(pick(1, 48));
    record[2] = Bcd(static_cast<unsigned>(time.seconds().count()));
    record[3] = Bcd(static_cast<unsigned>(time.minutes().count()));
    record[4] = Bcd(static_cast<unsigned>(time.hours().count()));
    record[5] = Bcd(static_cast<unsigned>(ymd.day()));
    record[6] = Bcd(static_cast<unsigned>(ymd.month()));
    // The year is plain binary counted from 2000, so 2023 is stored as 23, not as BCD.
    record[7] = static_cast<std::uint8_t>(static_cast<int>(ymd.year()) - 2000);
    record[8] = static_cast<std::uint8_t>(pick(1, 16));
    record[9] = static_cast<std::uint8_t>(pick(0, 3));
  }
  // Without events this is the starting moment itself.
  if (newest != nullptr)
    *newest = when;
  return image;
}

}  // namespace o340
