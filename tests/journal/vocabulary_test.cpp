/*
 * Checks the texts that event codes are decoded into: the event, area, detail and source cells,
 * the partition names, and the key taken from an area cell. Cells puts an event into an
 * ImageBuilder image and decodes it, so the tests see the same four texts as a caller of
 * EventCells. One table pins chosen cases exactly, and a sweep then checks that DecodedCellTexts
 * foresees every non-empty cell for a wide set of byte values.
 */
#include "journal/vocabulary.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.hpp"

namespace journex {
namespace {

using test::EventSpec;
using test::ImageBuilder;

// The event goes to record 0 on each call, so one builder can serve many events in turn. Partition
// names must be set in the builder beforehand.
std::array<std::string, 4> Cells(ImageBuilder& b, const EventSpec& e) {
  b.Event(0, e);
  return EventCells(b.Get(), b.Record(0));
}

// The order is that of table columns 3 to 6, which EventCells also uses.
std::array<std::string, 4> Expect(const char* event, const char* area, const char* detail,
                                  const char* source) {
  return {Ru(event), Ru(area), Ru(detail), Ru(source)};
}

TEST(Vocabulary, CellsFollowTheRulesOfEachCodeGroup) {
  struct Case {
    EventSpec e;
    std::uint8_t name_of_partition;
    std::array<std::string, 4> cells;
  };
  // The cases sit at the limits of each rule. Name 13 is shown, while 0, 57 and 255 add none and
  // leave the blank after the partition number. RPU numbers are the unit plus one, so unit 1 gives
  // №2, but unit 9 gives no number. For code 9, number 5 reads as РПД №100 with unit 2 and №4 with
  // unit 7, and number 0 leaves the source empty.
  const Case cases[] = {
      {{.code = 1, .number = 7, .partition = 3},
       13,
       Expect("Взят", "раздел №3 (каб.бухг-ра)", "по коду №7", "")},
      {{.code = 1, .number = 7, .partition = 3}, 0, Expect("Взят", "раздел №3 ", "по коду №7", "")},
      {{.code = 1, .number = 7, .partition = 3},
       57,
       Expect("Взят", "раздел №3 ", "по коду №7", "")},
      {{.code = 1, .number = 7, .partition = 3},
       255,
       Expect("Взят", "раздел №3 ", "по коду №7", "")},
      {{.code = 1, .number = 7, .partition = 17},
       13,
       Expect("Взят", "раздел №17 ", "по коду №7", "")},
      {{.code = 9, .number = 5, .partition = 3, .unit = 2},
       0,
       Expect("Неисправность", "раздел №3 ", "Нет связи:", "РПД №100")},
      {{.code = 9, .number = 5, .partition = 3, .unit = 7},
       0,
       Expect("Неисправность", "раздел №3 ", "Нет связи:", "РПД №4")},
      {{.code = 9, .number = 0, .partition = 3, .unit = 2},
       0,
       Expect("Неисправность", "раздел №3 ", "Нет связи:", "")},
      {{.code = 16, .number = 1, .partition = 1, .unit = 0},
       56,
       Expect("Тревога", "раздел №1 (этаж 3)", "Тревога:", "РПД №0")},
      {{.code = 23, .unit = 1}, 0, Expect("Неисправность", "системы", "Вскрытие:", "РПУ №2")},
      {{.code = 23, .unit = 9}, 0, Expect("Неисправность", "системы", "Вскрытие:", "РПУ №")},
      {{.code = 24, .unit = 3},
       0,
       Expect("Неисправность ", "системы", "Блокировка радиоканала:", "РПУ №4")},
      {{.code = 26, .number = 3}, 0, Expect("Неисправность", "системы", "Неисправность №3", "GSM")},
      {{.code = 0, .number = 9, .partition = 3}, 0, Expect("Включение питания:", "пульт", " ", "")},
      {{.code = 6, .number = 9, .partition = 2},
       1,
       Expect("Взят автоматически", "раздел №2 (авар.сигн-я)", "Автовзятие", "")},
      {{.code = 38}, 0, Expect("Тревога", "системы", "Вскрытие", "пульт")},
      {{.code = 40, .unit = 0},
       0,
       Expect("Тревога", "системы", "Блокировка радиоканала", "РПУ №1")},
      {{.code = 37, .unit = 2},
       0,
       Expect("Восстановление", "системы", "Восстановление неиспр.:", "GSM")},
  };
  for (const Case& c : cases) {
    ImageBuilder b;
    // Names belong to partitions 1 to 16. For partition 17 the name is put on partition 1 instead,
    // and must not turn up in the area cell.
    b.Name(c.e.partition <= 16 ? c.e.partition : 1, c.name_of_partition);
    EXPECT_EQ(Cells(b, c.e), c.cells) << "code " << c.e.code;
  }
}

TEST(Vocabulary, TextsEndingInABlankAndLatinLetters) {
  // The closing blank is part of the text for these codes but not for code 25, so trimming or
  // unifying them would change the cells.
  for (int code : {24, 27, 28, 29})
    EXPECT_EQ(EventVocabulary(code).event, Ru("Неисправность "));
  EXPECT_EQ(EventVocabulary(25).event, Ru("Неисправность"));
  // SIM is in Latin letters; a Cyrillic М looks the same but is a different byte.
  EXPECT_EQ(EventVocabulary(27).detail, Ru("Нет ") + "SIM" + Ru(" карты:"));
  EXPECT_EQ(*EventVocabulary(36).source, "GSM");
  // An absent source is distinct from an empty text, so test the optional before reading it.
  for (int code = 0; code <= 6; ++code)
    EXPECT_FALSE(EventVocabulary(code).source) << code;
  // No fixed text holds the file separator.
  for (int code = 0; code < kEventCodes; ++code) {
    const EventTexts& t = EventVocabulary(code);
    // Cells are separated by a Latin R in the journal file, so one inside a fixed text would be
    // taken for the end of a cell.
    EXPECT_EQ((t.event + t.area + t.detail + t.source.value_or("")).find('R'), std::string::npos);
  }
}

TEST(Vocabulary, PartitionNames) {
  EXPECT_EQ(PartitionName(1), Ru("авар.сигн-я"));
  EXPECT_EQ(PartitionName(7), Ru("дверь гаража"));
  EXPECT_EQ(PartitionName(40), Ru("пост охраны"));
  EXPECT_EQ(PartitionName(56), Ru("этаж 3"));
  ImageBuilder b;
  b.Name(16, 9);
  EXPECT_EQ(PartitionNameSuffix(b.Get(), 16), Ru("(гостинная)"));
  // Partitions 0 and 17 lie just outside the named range and give an empty suffix, without
  // brackets.
  EXPECT_EQ(PartitionNameSuffix(b.Get(), 0), "");
  EXPECT_EQ(PartitionNameSuffix(b.Get(), 17), "");
}

// Every cell the decoder writes, over every code with the number,
// partition and unit bytes at their edges and a sweep of partition names,
// is among the texts a column is made wide enough for.
TEST(Vocabulary, DecodedCellTextsHoldEveryCellTheDecoderWrites) {
  // Index 0 holds column 3, the event, and index 3 holds column 6, the source.
  std::array<std::vector<std::string>, 4> known;
  for (int column = 3; column <= 6; ++column)
    known[static_cast<std::size_t>(column - 3)] = DecodedCellTexts(column);
  ImageBuilder b;
  for (unsigned p = 1; p <= 16; ++p)
    b.Name(p, p * 3 + 8);  // names 11 to 56
  // Values come in pairs around a change, such as 16 and 17 for the last named partition or 99 and
  // 100 for a longer number. With five units this makes 11 * 11 * 5 = 605 events per code.
  const unsigned edges[] = {0, 1, 2, 9, 10, 16, 17, 99, 100, 254, 255};
  for (unsigned code = 0; code < kEventCodes; ++code)
    for (const unsigned number : edges)
      for (const unsigned partition : edges)
        for (const unsigned unit : {0u, 1u, 3u, 4u, 255u}) {
          const std::array<std::string, 4> cells =
              Cells(b, {.code = code, .number = number, .partition = partition, .unit = unit});
          for (std::size_t c = 0; c < 4; ++c) {
            // An empty cell needs no width, so the list need not contain it.
            if (cells[c].empty())
              continue;
            // binary_search needs ascending order, so DecodedCellTexts must return its texts
            // sorted; otherwise texts that are present could be missed.
            EXPECT_TRUE(std::binary_search(known[c].begin(), known[c].end(), cells[c]))
                << "code " << code << " column " << c + 3 << ": " << ToUtf8(cells[c]);
          }
        }
  // Column 2 lies before the four decoded columns and has no texts.
  EXPECT_TRUE(DecodedCellTexts(2).empty());
}

// With a bracket, the key ends one character before it, which normally drops the blank: "раздел №3
// (склад)" gives "раздел №3". Without that blank the digit is lost, and "раздел(xx)" gives
// "разде". With no bracket the whole text is the key, closing blank included. Short texts and a
// capital first letter give an empty key.
TEST(Vocabulary, PartitionKeysOfAreaCells) {
  const std::pair<const char*, const char*> cases[] = {
      {"раздел №3 (склад)", "раздел №3"},
      {"раздел №3", "раздел №3"},
      {"раздел №3 ", "раздел №3 "},
      {"раздел №3(склад)", "раздел №"},
      {"раздел №12 (гараж)", "раздел №12"},
      {"раздел 1", ""},  // fewer than 9 characters
      {"пульт", ""},
      {"Раздел №3", ""},
      {"раздел(xx)", "разде"},
  };
  for (const auto& [area, key] : cases)
    EXPECT_EQ(PartitionKeyOf(Ru(area)), Ru(key)) << area;
}


}  // namespace
}  // namespace journex
