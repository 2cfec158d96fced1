/*
 * Builds journal images byte by byte with ImageBuilder, decodes them into a cleared table and
 * checks the rows. A complete decode fills the cells, rotates the ring so that the oldest slot
 * comes first, then corrects a wrap left in the times. The tests also pin what remains in the
 * table when decoding stops early, since earlier passes are not undone.
 */
#include "journal/decoder.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/error.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

using test::EventSpec;
using test::ImageBuilder;

// Gives the state decoding starts from: the header and one blank row numbered "   1".
JournalTable Cleared() {
  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  return table;
}

// An event at 10:mm:00 on 05.04.07 whose code-1 number tells it apart.
EventSpec At(unsigned minute, unsigned tag) {
  return {.code = 1, .number = tag, .day = 5, .month = 4, .year = 7, .hour = 10, .minute = minute};
}

// The tags (numbers in the detail cell) of the data rows in order.
std::vector<std::string> Tags(const JournalTable& table) {
  std::vector<std::string> tags;
  for (int r = 1; r < table.RowCount(); ++r) {
    // Cuts off the fixed prefix and keeps the number. An empty detail gives "-"; a non-empty one
    // shorter than the prefix would make substr throw.
    const std::string detail(table.Cell(kDetailColumn, r));
    tags.push_back(detail.empty() ? "-" : detail.substr(Ru("по коду №").size()));
  }
  return tags;
}

TEST(Decoder, EventCountZeroChangesNothing) {
  JournalTable table = Cleared();
  const DecodeOutcome outcome = DecodeJournal(ImageBuilder().Ring(3).Get(), table);
  EXPECT_FALSE(outcome.non_standard);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_TRUE(IsJournalEmpty(table));
  EXPECT_EQ(table.Cell(0, 1), "   1");
}

TEST(Decoder, OneEventGivesOneCompleteRow) {
  ImageBuilder b;
  b.Count(1).Name(3, 13).Event(0, {.code = 1,
                                   .number = 7,
                                   .day = 14,
                                   .month = 12,
                                   .year = 7,
                                   .hour = 9,
                                   .minute = 30,
                                   .second = 15,
                                   .partition = 3});
  JournalTable table = Cleared();
  const DecodeOutcome outcome = DecodeJournal(b.Get(), table);
  EXPECT_FALSE(outcome.non_standard);
  EXPECT_EQ(outcome.events_not_received, 0u);
  ASSERT_EQ(table.RowCount(), 2);
  const TableRow expected = {
      " 1", "14.12.07", "09:30:15", Ru("Взят"), Ru("раздел №3 (каб.бухг-ра)"), Ru("по коду №7"),
      ""};
  EXPECT_EQ(test::RowOf(table, 1), expected);
}

TEST(Decoder, RawBcdAndPlainYearFields) {
  ImageBuilder b;
  b.Count(1).Event(0, {});
  // Bytes are patched after Event has written the slot, to reach values the fields would not give.
  // A BCD byte reads as high digit times 10 plus low: 0xA5 is 10 * 10 + 5 = 105.
  std::uint8_t* r = b.Record(0);
  r[2] = 0x30;  // second
  r[3] = 0x07;  // minute
  r[4] = 0xA5;  // hour: not validated, reads 105
  r[5] = 0x09;
  r[6] = 0x12;
  r[7] = 0x59;  // the year is a plain number: 89
  JournalTable table = Cleared();
  DecodeJournal(b.Get(), table);
  EXPECT_EQ(table.Cell(kDateColumn, 1), "09.12.89");
  EXPECT_EQ(table.Cell(kTimeColumn, 1), "105:07:30");
}

TEST(Decoder, RingRotationShowsOldestSlotFirst) {
  ImageBuilder b;
  // Slot 3 is the oldest, at minute 0, and slot 2 the newest, at minute 9. Times rise after the
  // rotation, so the wrap correction has nothing to move.
  b.Count(10).Ring(3);
  // Slot s holds the event that is (s - 3) mod 10 places from the oldest.
  for (unsigned s = 0; s < 10; ++s)
    b.Event(s, At((s + 7) % 10, s));
  JournalTable table = Cleared();
  DecodeJournal(b.Get(), table);
  EXPECT_EQ(Tags(table),
            (std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}));
  EXPECT_EQ(table.Cell(0, 1), " 1");
  EXPECT_EQ(table.Cell(0, 10), " 10");
}

TEST(Decoder, RingStartBeyondTheCountFollowsTheSameCopyRule) {
  ImageBuilder b;
  b.Count(3).Ring(5);
  b.Event(0, At(20, 0)).Event(1, At(30, 1)).Event(2, At(10, 2));
  JournalTable table = Cleared();
  DecodeJournal(b.Get(), table);
  EXPECT_EQ(Tags(table), (std::vector<std::string>{"2", "0", "1"}));
}

TEST(Decoder, WrapCorrectionMovesLeadingRowsNotEarlierThanTheLast) {
  ImageBuilder b;
  b.Count(5);
  // The leading 50 and 40 move behind the table in that order, and 10 stops the search. The
  // comparison stays with the original last row: measured against the moved 50, the row at 40
  // would have stopped it.
  const unsigned minutes[] = {50, 40, 10, 20, 40};  // rows 1 and 2 are not earlier than row 5
  for (unsigned s = 0; s < 5; ++s)
    b.Event(s, At(minutes[s], s));
  JournalTable table = Cleared();
  DecodeJournal(b.Get(), table);
  EXPECT_EQ(Tags(table), (std::vector<std::string>{"2", "3", "4", "0", "1"}));
  EXPECT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Cell(0, 5), " 5");
}

// Equal times count as not earlier, so the three rows before the last all move behind it, and the
// last itself stays put.
TEST(Decoder, AllEventsAtOneMomentPutTheLastRowFirst) {
  ImageBuilder b;
  b.Count(4);
  for (unsigned s = 0; s < 4; ++s)
    b.Event(s, At(15, s));
  JournalTable table = Cleared();
  DecodeJournal(b.Get(), table);
  EXPECT_EQ(Tags(table), (std::vector<std::string>{"3", "0", "1", "2"}));
}

// The row count and numbers are already set when the zero date ends decoding. Times and events are
// still blank, and slot 0 is in row 1 because no rotation has run.
TEST(Decoder, ZeroDateStopsAtTheDatePass) {
  ImageBuilder b;
  b.Count(3)
      .Ring(1)
      .Event(0, {.day = 0, .month = 0, .year = 0})
      .Event(1, At(1, 1))
      .Event(2, At(2, 2));
  JournalTable table = Cleared();
  const DecodeOutcome outcome = DecodeJournal(b.Get(), table);
  EXPECT_TRUE(outcome.non_standard);
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(test::RowOf(table, 1), (TableRow{"   1", "00.00.00", "", "", "", "", ""}));
  EXPECT_EQ(test::RowOf(table, 2), (TableRow{"   2", "", "", "", "", "", ""}));
  EXPECT_EQ(table.Cell(0, 3), "   3");
}

TEST(Decoder, UnknownEventCodeKeepsEarlierRowsAndSkipsReordering) {
  ImageBuilder b;
  b.Count(8).Ring(2);
  for (unsigned s = 0; s < 8; ++s)
    b.Event(s, At(8 - s, s));
  // Slot 5 is row 6. Times are filled in an earlier pass, so even row 8 has one, while events and
  // details end at row 5. Numbers keep their three blanks, unlike the " 1" of a complete decode.
  b.Record(5)[0] = 42;
  JournalTable table = Cleared();
  const DecodeOutcome outcome = DecodeJournal(b.Get(), table);
  EXPECT_TRUE(outcome.non_standard);
  EXPECT_EQ(Tags(table), (std::vector<std::string>{"0", "1", "2", "3", "4", "-", "-", "-"}));
  EXPECT_EQ(table.Cell(kTimeColumn, 8), "10:01:00");
  EXPECT_EQ(table.Cell(kEventColumn, 6), "");
  EXPECT_EQ(table.Cell(0, 1), "   1");
  EXPECT_EQ(NonStandardJournalStatus(), Ru("Необходима очистка журнала после смены ПО прибора!"));
}

// The image holds 968 slots, so 1000 - 968 = 32 events are reported as not received. The last
// slot, 967, is 16 * 60 + 7, hence 16:07.
TEST(Decoder, CountBeyondTheImageDecodesTheSlotsThatFit) {
  ImageBuilder b;
  b.Count(1000);
  for (unsigned s = 0; s < kMaxSlots; ++s)
    b.Event(s, {.code = 0, .day = 1, .month = 1, .year = 8, .hour = s / 60 % 24, .minute = s % 60});
  JournalTable table = Cleared();
  const DecodeOutcome outcome = DecodeJournal(b.Get(), table);
  EXPECT_FALSE(outcome.non_standard);
  EXPECT_EQ(outcome.events_not_received, 32u);
  EXPECT_EQ(table.RowCount(), 969);
  EXPECT_EQ(table.Cell(kTimeColumn, 968), "16:07:00");
}

// Row 1, at minute 50, is not earlier than the last row's 40 and is moved, which makes six table
// rows. Row 2's day byte 0x9A reads 9 * 10 + 10 = 100 and ends the pass with an exception, leaving
// the table half reordered.
TEST(Decoder, UnreadableTimestampInTheWrapCorrectionIsAnErrorReport) {
  ImageBuilder b;
  b.Count(4);
  b.Event(0, At(50, 0)).Event(1, At(55, 1)).Event(2, At(5, 2)).Event(3, At(40, 3));
  b.Record(1)[5] = 0x9A;  // day 100: three digits
  JournalTable table = Cleared();
  EXPECT_THROW(DecodeJournal(b.Get(), table), ErrorReport);
  // Row 1 had been moved behind the table when row 2 could not be read.
  EXPECT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Cell(kDateColumn, 1), "");
  EXPECT_EQ(table.Cell(kDetailColumn, 5), Ru("по коду №0"));
  EXPECT_EQ(table.Cell(kDateColumn, 2), "100.04.07");
}

}  // namespace
}  // namespace journex
