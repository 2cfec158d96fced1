// The journal table: a header row and one row per event, seven text cells
// (number, date, time, event, area, detail, source). The report table has
// the same layout.
//
// The table is compact, so that an archive of a million events stays small:
// a row's six data cells lie one after another in a byte buffer, each
// followed by the separator "R" (exactly the row's event line in a journal
// file), and the row itself is five bytes: where that line starts and how
// long it is. Where each cell ends is found in the line when a cell is
// read. A table filled from a journal file points into the file's own bytes
// instead of copying them, and a report table filled from it shares those
// bytes. The number column is one style for the whole table (how many
// blanks precede the row number), not text, except for number cells that
// were set to something else.
//
// Cells are handed out as views. A view stays valid until the table is next
// changed (or destroyed); reading cells does not change the table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/large_pages.hpp"

namespace journex {

inline constexpr int kColumns = 7;
using TableRow = std::array<std::string, kColumns>;

// The separator that follows each cell of an event line.
inline constexpr char kSeparator = 'R';

// Cells 1 to 6 of a row, as views.
using EventFields = std::array<std::string_view, 6>;

enum Column : int {
  kNumberColumn = 0,
  kDateColumn = 1,
  kTimeColumn = 2,
  kEventColumn = 3,
  kAreaColumn = 4,
  kDetailColumn = 5,
  kSourceColumn = 6,
};

// The header texts of row 0, columns 0 to 6.
const TableRow& JournalHeader();

class JournalTable {
 public:
  // A header row and one empty data row.
  JournalTable();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Growing adds rows with empty cells; shrinking drops the rows beyond.
  void SetRowCount(int count);

  // An absent cell reads as empty text.
  std::string_view Cell(int column, int row) const;
  void SetCell(int column, int row, std::string_view text);

  // Cells 1 to 6 of a row, each followed by "R": the row as an event line
  // of a journal file. An absent row gives "RRRRRR".
  std::string_view EventLine(int row) const;

  // Sets cells 1 to 6 of a row at once. Fields that lie one after another
  // in the text given to KeepText, separated and followed by "R", are not
  // copied: the row points at them.
  void SetData(int row, const EventFields& fields);
  // Room for `count` rows in all, so that appending up to there never moves
  // the rows.
  void ReserveRows(int count);
  // Appends a row that points at an event line of the kept text: its cells
  // lie one after another from byte `start`, cell c ending at start +
  // ends[c], each followed by "R" and holding none. False, with nothing
  // added, when such a row cannot point there (an empty line, text beyond
  // the kept one); SetData then takes it.
  bool AppendKeptRow(std::size_t start, const std::array<std::size_t, 6>& ends) {
    const std::size_t last = ends[5];
    if (!kept_ || last == kEmptyRowEnd || last > kMaxRowOffset || start > kMaxTextOffset ||
        start > kept_->size() || last >= kept_->size() - start)
      return false;
    if (last > kMaxShortRowOffset)
      return AppendWideKeptRow(start, last);
    rows_.push_back(Row::Make(kKeptText, start, last));
    ++rows_in_text_[kKeptText];
    return true;
  }
  // Lets the table point into `text` (usually a journal file's whole
  // content) instead of copying from it; the table keeps it alive while a
  // row refers to it.
  void KeepText(std::shared_ptr<const LargeText> text);

  // Cells 1 to 6 of row `from` into row `to` (a row beyond the source
  // reads as empty). Rows in text the two tables share are not copied.
  void CopyData(int from, int to) { CopyData(*this, from, to); }
  void CopyData(const JournalTable& source, int from, int to);
  // Appends row `from` of `source` as a new last row, as growing the table
  // by one row and copying into it would; a row in text the two tables
  // share is only pointed at.
  void AppendCopy(const JournalTable& source, int from);
  void ClearData(int row);

  // Sets the number cell of every data row to `blanks` blanks (0 to 3)
  // followed by the row number.
  void NumberRows(int blanks);

  // The longest event line a row can point at (longer ones are copied), and
  // the farthest into a text a row can start.
  static constexpr std::size_t kMaxRowOffset = 0xFFFF;
  static constexpr std::size_t kMaxTextOffset = (std::size_t{1} << 29) - 1;
  // Rows of lines up to this long hold their length themselves.
  static constexpr std::size_t kMaxShortRowOffset = 0xFF;

 private:
  // Where the last cell of an all-empty line "RRRRRR" ends.
  static constexpr std::size_t kEmptyRowEnd = 5;
  enum TextKind : std::uint8_t {
    kEmptyRow,
    kHeaderRow,
    kKeptText,
    kOwnText,
    kLongRow,
    kWideKeptRow,
    kTextKinds
  };
  // How a number cell reads: 0 to 3 blanks and the row number, nothing, or
  // a text of its own.
  static constexpr std::uint8_t kNoNumber = 0xFF;
  static constexpr std::uint8_t kOwnNumber = 0xFE;

  // One row, five bytes: in which text its event line lies and where it
  // starts there, and where its last cell ends (the line is one byte
  // longer, its final "R"). A line longer than kMaxShortRowOffset is a long
  // or wide row, and `start` is then its place in `long_` or `wide_`. The
  // cells of the other kinds hold no "R", so a cell is found by counting
  // separators.
  struct Row {
    std::array<std::uint8_t, 5> bytes = {kEmptyRow, 0, 0, 0, kEmptyRowEnd};

    static Row Make(TextKind text, std::size_t start, std::size_t last) {
      Row row;
      const std::uint32_t place = static_cast<std::uint32_t>(start) << 3 | text;
      std::memcpy(row.bytes.data(), &place, sizeof place);
      row.bytes[4] = static_cast<std::uint8_t>(last);
      return row;
    }
    std::uint32_t Place() const {
      std::uint32_t place;
      std::memcpy(&place, bytes.data(), sizeof place);
      return place;
    }
    TextKind Text() const { return static_cast<TextKind>(Place() & 7); }
    std::size_t Start() const { return Place() >> 3; }
    std::size_t Last() const { return bytes[4]; }
  };
  // A row of the kept text whose event line is too long for `Row`.
  struct WideKeptRow {
    std::uint32_t start = 0;
    std::uint16_t last = 0;
  };
  // A row whose event line is copied into a text of its own: one too long
  // for the other kinds, or one whose cells hold an "R".
  struct LongRow {
    std::string line;
    std::array<std::size_t, 6> ends{};
  };

  bool AppendWideKeptRow(std::size_t start, std::size_t last);
  void SetLongRow(int row, const EventFields& fields, std::size_t size);
  bool HasKeptRows() const {
    return rows_in_text_[kKeptText] + rows_in_text_[kWideKeptRow] != 0;
  }
  std::string_view Line(const Row& row) const;
  std::string_view NumberText(int row) const;
  std::uint8_t NumberStyle(int row) const;
  void Assign(int row, const Row& data);
  void AppendOwnLine(int row, const EventFields& fields, std::size_t size);
  void CompactOwnText(std::size_t room);
  void MoveKeptRowsToOwnText();

  std::vector<Row, LargePageAllocator<Row, LargeUse::kGrown>> rows_;
  std::string own_;                               // rows set cell by cell
  std::shared_ptr<const LargeText> kept_;         // text given to KeepText
  std::vector<LongRow> long_;                     // rows copied one by one
  std::vector<WideKeptRow> wide_;                 // kept rows too long for `Row`
  // Rows 1 up to numbered_end_ read as number_style_; number cells set
  // otherwise are kept by row (the header's apart), with their text when it
  // is their own.
  struct NumberCell {
    std::uint8_t style = kNoNumber;
    std::string text;
  };
  std::uint8_t number_style_ = kNoNumber;
  std::size_t numbered_end_ = 0;
  NumberCell header_number_;
  std::unordered_map<int, NumberCell> numbers_;
  // How many rows lie in each kind of text, by TextKind; only the counts of
  // the texts that can be let go (kept, own, long and wide kept rows) are used, and kept.
  std::array<std::size_t, kTextKinds> rows_in_text_{};
  std::size_t compact_at_ = 0;
  // The texts of the numbered cells, made a block of rows at a time as
  // column 0 is read: each row number has a slot of kNumberSlot characters
  // with its digits at the right end behind blanks, so one slot serves
  // every style. A block never changes once made; copies share it.
  static constexpr std::size_t kNumberSlot = 13;
  static constexpr int kNumberBlockRows = 1024;
  mutable std::vector<std::shared_ptr<char[]>> number_blocks_;
};

// The table as the program starts: the header and 14 empty rows numbered
// "   1" to "   14".
JournalTable MakeStartupJournalTable();

// True when the date cell of row 1 is empty.
bool IsJournalEmpty(const JournalTable& table);

// Empties cells 1 to 6 of every data row and cuts the table to two rows;
// column 0 and the header stay.
void ClearJournalTable(JournalTable& table);

}  // namespace journex
