// The fixed texts of the 42 event codes and the 56 built-in partition names,
// and the rules that turn an event record into the four event cells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/image.hpp"

namespace journex {

inline constexpr int kEventCodes = 42;
inline constexpr int kPartitionNames = 56;

struct EventTexts {
  std::string event;
  std::string area;
  std::string detail;
  std::optional<std::string> source;  // absent: the source cell stays empty
};

// The texts of event code 0 to 41 (Windows-1251).
const EventTexts& EventVocabulary(int code);
// Partition name 1 to 56 (Windows-1251).
const std::string& PartitionName(int number);

// The text after the partition number in the area cell: "(" + name + ")"
// when the partition (1 to 16) has a name index of 1 to 56, else empty.
std::string PartitionNameSuffix(const JournalImage& image, unsigned partition);

// Cells 3 to 6 (event, area, detail, source) of a record with code 0..41.
std::array<std::string, 4> EventCells(const JournalImage& image, const std::uint8_t* record);

// Every text the decoder can write into cell 3 to 6 (event, area, detail,
// source) of a row, numbers and partition names appended as a record may
// have them: what a column must be wide enough to show (Windows-1251).
std::vector<std::string> DecodedCellTexts(int column);

// The partition key of an event-area cell, as a view into it: empty unless
// the text has at least 9 characters and begins with "раздел"; otherwise
// the text up to the first "(", less the character just before it (all of
// it without "(").
std::string_view PartitionKeyOf(std::string_view area);

}  // namespace journex
