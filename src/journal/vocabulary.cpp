/*
 * Builds the texts of an event record's four cells from two fixed tables, and lists texts for the
 * same columns without a record. Both tables are converted by Ru on first use and then shared by
 * later calls. EventCells picks a row by the record's first byte and appends numbers according to
 * ranges of event codes. DecodedCellTexts tests the same ranges, so a change to one has to be made
 * in the other. PartitionKeyOf works the other way round and cuts a finished area cell back to the
 * part before the name.
 */
#include "journal/vocabulary.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"

namespace journex {
namespace {

// A row before Ru converts it. The pointers refer to string literals, so nothing here is owned.
struct RawTexts {
  const char* event;
  const char* area;
  const char* detail;
  const char* source;  // nullptr: none
};

// A row's position is its event code, so rows cannot be moved or inserted without also changing
// the codes tested in IsUnitEvent, EventCells and DecodedCellTexts. In codes 24, 27, 28 and 29 the
// event word ends with a blank, which makes it a different string from the one without.
constexpr RawTexts kRaw[kEventCodes] = {
    {"Включение питания:", "пульт", " ", nullptr},
    {"Взят", "раздел №", "по коду №", nullptr},
    {"Взят #", "раздел №", "по коду №", nullptr},
    {"Снят", "раздел №", "по коду №", nullptr},
    {"Взят", "раздел №", "по ключу ТМ №", nullptr},
    {"Снят", "раздел №", "по ключу ТМ №", nullptr},
    {"Взят автоматически", "раздел №", "Автовзятие", nullptr},
    {"Неисправность", "раздел №", "Неисправность питания:", "РПД №"},
    {"Неисправность", "раздел №", "Вскрытие:", "РПД №"},
    {"Неисправность", "раздел №", "Нет связи:", "РПД №"},
    {"Неисправность", "раздел №", "Неисправность общая:", "РПД №"},
    {"Восстановление", "раздел №", "Восстановление питания:", "РПД №"},
    {"Восстановление", "раздел №", "Восстановление вскрытия:", "РПД №"},
    {"Восстановление", "раздел №", "Восстановление связи:", "РПД №"},
    {"Восстановление", "раздел №", "Восстановление неисправности:", "РПД №"},
    {"Внимание", "раздел №", "Внимание:", "РПД №"},
    {"Тревога", "раздел №", "Тревога:", "РПД №"},
    {"Тревога", "раздел №", "Вскрытие:", "РПД №"},
    {"Тревога", "раздел №", "Нет связи:", "РПД №"},
    {"Пожар", "раздел №", "Пожар:", "РПД №"},
    {"Неисправность", "системы", "Неисправность питания:", "пульт"},
    {"Неисправность", "системы", "Вскрытие:", "пульт"},
    {"Неисправность", "системы", "Неисправность питания:", "РПУ №"},
    {"Неисправность", "системы", "Вскрытие:", "РПУ №"},
    {"Неисправность ", "системы", "Блокировка радиоканала:", "РПУ №"},
    {"Неисправность", "системы", "Нет связи:", "GSM"},
    {"Неисправность", "системы", "Неисправность №", "GSM"},
    {"Неисправность ", "системы", "Нет SIM карты:", "GSM"},
    {"Неисправность ", "системы", "Нет PIN кода:", "GSM"},
    {"Неисправность ", "системы", "Нет сети:", "GSM"},
    {"Восстановление", "системы", "Восстановление питания:", "пульт"},
    {"Восстановление", "системы", "Восстановление вскрытия:", "пульт"},
    {"Восстановление", "системы", "Восстановление питания:", "РПУ №"},
    {"Восстановление", "системы", "Восстановление вскрытия:", "РПУ №"},
    {"Восстановление", "системы", "Восстановление радиоканала:", "РПУ №"},
    {"Восстановление", "системы", "Восстановление связи:", "РПУ №"},
    {"Восстановление", "системы", "Восстановление связи:", "GSM"},
    {"Восстановление", "системы", "Восстановление неиспр.:", "GSM"},
    {"Тревога", "системы", "Вскрытие", "пульт"},
    {"Тревога", "системы", "Вскрытие", "РПУ №"},
    {"Тревога", "системы", "Блокировка радиоканала", "РПУ №"},
    {"Тревога", "системы", "Нет связи:", "РПУ №"},
};

// Position plus one is the name's number: the 27th entry, "кухня", is PartitionName(27). Sorting
// the list would give partitions other names.
constexpr const char* kRawNames[kPartitionNames] = {
    "авар.сигн-я",  "балкон",     "бойлерная",  "ванная",      "ворота",     "вход.дверь",
    "дверь гаража", "гараж",      "гостинная",  "детская",     "зал",        "зап.выход",
    "каб.бухг-ра",  "каб.дир-ра", "кабинет",    "кладовка",    "комната 1",  "комната 2",
    "комната 3",    "комната 4",  "комната 5",  "комната 6",   "комната 7",  "комната 8",
    "комната 9",    "коридор",    "кухня",      "лестница",    "мансарда",   "объем",
    "объем 1",      "объем 2",    "объем 3",    "охр.сигн-я",  "периметр 1", "периметр 2",
    "периметр",     "подвал",     "пож.сигн-я", "пост охраны", "приемная",   "прихожая",
    "санузел",      "сауна",      "серверная",  "склад",       "склад 1",    "склад 2",
    "спальня",      "столовая",   "техн.этаж",  "трев.сигн-я", "туалет",     "этаж 1",
    "этаж 2",       "этаж 3",
};

// The local static is filled by the first call, once even when several threads call, and the
// reference stays valid until the program ends.
const std::vector<EventTexts>& Vocabulary() {
  static const std::vector<EventTexts> table = [] {
    std::vector<EventTexts> out;
    for (const RawTexts& raw : kRaw) {
      EventTexts texts{Ru(raw.event), Ru(raw.area), Ru(raw.detail), std::nullopt};
      // Codes 0 to 6 have no source and keep std::nullopt, which EventCells turns into an empty
      // cell.
      if (raw.source != nullptr)
        texts.source = Ru(raw.source);
      out.push_back(std::move(texts));
    }
    return out;
  }();
  return table;
}

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const char* name : kRawNames)
      out.push_back(Ru(name));
    return out;
  }();
  return names;
}

// Unit events: the source carries the unit number g + 1.
bool IsUnitEvent(int code) {
  // These are the codes whose source in kRaw is "РПУ №". A new row with that source needs its code
  // here, or its cell would show the text without a number.
  switch (code) {
    case 22:
    case 23:
    case 24:
    case 32:
    case 33:
    case 34:
    case 35:
    case 39:
    case 40:
    case 41:
      return true;
    default:
      return false;
  }
}

}  // namespace

const EventTexts& EventVocabulary(int code) {
  // at() throws std::out_of_range for a code outside 0 to 41; a negative code becomes a huge index
  // in the cast and throws as well.
  return Vocabulary().at(static_cast<std::size_t>(code));
}

const std::string& PartitionName(int number) {
  // Number 0 wraps to the largest index and throws, just as 57 does.
  return Names().at(static_cast<std::size_t>(number - 1));
}

std::string PartitionNameSuffix(const JournalImage& image, unsigned partition) {
  // The partition byte can hold up to 255, but the image is asked for a name index only for 1 to
  // 16.
  if (partition == 0 || partition > 16)
    return {};
  const unsigned index = PartitionNameIndex(image, partition);
  // An index outside the table counts as no name, which keeps PartitionName from throwing.
  if (index < 1 || index > kPartitionNames)
    return {};
  return "(" + PartitionName(static_cast<int>(index)) + ")";
}

// Reads bytes 0, 1, 8 and 9, so at least ten bytes must be readable at `record`. A first byte
// above 41 ends in the exception from EventVocabulary.
std::array<std::string, 4> EventCells(const JournalImage& image, const std::uint8_t* record) {
  const int code = record[0];
  const unsigned number = record[1];
  const unsigned partition = record[8];
  const unsigned unit = record[9];
  const EventTexts& texts = EventVocabulary(code);

  std::array<std::string, 4> cells;
  cells[0] = texts.event;
  cells[1] = texts.area;
  // The blank after the number is written with or without a name: partition 3 gives "раздел №3
  // (кухня)", or "раздел №3 " when it has none.
  if (code >= 1 && code <= 19) {
    cells[1] += Decimal(partition) + " " + PartitionNameSuffix(image, partition);
  }
  cells[2] = texts.detail;
  // The detail texts of these codes end in "№" and take the record's number byte.
  if ((code >= 1 && code <= 5) || code == 26)
    cells[2] += Decimal(number);
  if (texts.source) {
    if (code >= 7 && code <= 19) {
      // Number 0 leaves the whole source cell empty, without even the "РПД №" text.
      if (number != 0) {
        // Units 0 to 3 shift the number by 48 each: number 5 of unit 2 gives 5 - 1 + 96 = 100. A
        // unit above 3 adds no shift, so the same number gives 4.
        const unsigned device = unit <= 3 ? number - 1 + 48 * unit : number - 1;
        cells[3] = *texts.source + Decimal(device);
      }
    } else if (IsUnitEvent(code)) {
      // Units count from 0 in the record and from 1 in the cell; above 3 the text stays without a
      // number.
      cells[3] = *texts.source + (unit <= 3 ? Decimal(unit + 1) : std::string());
    } else {
      cells[3] = *texts.source;
    }
  }
  return cells;
}

std::vector<std::string> DecodedCellTexts(int column) {
  std::vector<std::string> texts;
  // A record's number and partition bytes run from 0 to 255; a partition
  // has a name only from 1 to 16.
  for (int code = 0; code < kEventCodes; ++code) {
    const EventTexts& vocabulary = EventVocabulary(code);
    switch (column) {
      case 3:
        texts.push_back(vocabulary.event);
        break;
      case 4:
        // Codes 1 to 19 share one area text, so each adds the same 240 + 16 * 56 = 1136 strings;
        // the sort and unique at the end reduce them to one set.
        if (code < 1 || code > 19) {
          texts.push_back(vocabulary.area);
          break;
        }
        for (int partition = 0; partition <= 255; ++partition) {
          const std::string numbered = vocabulary.area + Decimal(partition) + " ";
          if (partition < 1 || partition > 16) {
            texts.push_back(numbered);
            continue;
          }
          // The image decides which name a partition has, so each of the 16 is paired with all the
          // names.
          for (int name = 1; name <= kPartitionNames; ++name)
            texts.push_back(numbered + "(" + PartitionName(name) + ")");
        }
        break;
      case 5:
        texts.push_back(vocabulary.detail);
        if ((code >= 1 && code <= 5) || code == 26) {
          for (int number = 0; number <= 255; ++number)
            texts.push_back(vocabulary.detail + Decimal(number));
        }
        break;
      case 6:
        if (!vocabulary.source)
          break;
        // The bare text is a cell of its own for sources such as "GSM", and for a unit event whose
        // unit is above 3.
        texts.push_back(*vocabulary.source);
        // The range has no gaps: units 0 to 3 give 0 to 254, 48 to 302, 96 to 350 and 144 to 398.
        if (code >= 7 && code <= 19) {
          // Device numbers up to 254 + 48 * 3.
          for (int device = 0; device <= 254 + 48 * 3; ++device)
            texts.push_back(*vocabulary.source + Decimal(device));
        } else if (IsUnitEvent(code)) {
          for (int unit = 1; unit <= 4; ++unit)
            texts.push_back(*vocabulary.source + Decimal(unit));
        }
        break;
      default:
        break;
    }
  }
  // std::unique removes only equal neighbours, hence the sort before it. The result no longer
  // follows the order of event codes.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

std::string_view PartitionKeyOf(std::string_view area) {
  static const std::string word = Ru("раздел");
  // Nine characters are the eight of "раздел №" and at least one digit.
  if (area.size() < 9 || area.substr(0, word.size()) != word)
    return {};
  // In "раздел №3 (кухня)" the bracket is at 10, so the first 9 characters, "раздел №3", are the
  // key.
  const std::size_t bracket = area.find('(');
  if (bracket == std::string_view::npos)
    return area;
  // The character just before "(" is dropped; the word check above makes
  // sure there is one.
  return area.substr(0, bracket - 1);
}

}  // namespace journex
