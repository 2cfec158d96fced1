/*
 * Stores table rows as small references to event lines and finds the cells again when they are
 * read. SetData picks the storage for a row: none for an empty one, a reference into the kept text
 * where the fields already lie there, else a copy in own_ or long_. Assign then puts the row in
 * place and keeps the counts that tell when a text has lost its last row and can be dropped.
 * KeepText must come before the rows that are to point into its text. Number cells live apart from
 * the rows, as one style with exceptions.
 */
#include "journal/journal_table.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "base/error.hpp"
#include "base/large_pages.hpp"
#include "base/text.hpp"

namespace journex {
namespace {

constexpr std::size_t kMaxRowOffset = JournalTable::kMaxRowOffset;
constexpr std::size_t kMaxShortRowOffset = JournalTable::kMaxShortRowOffset;
constexpr std::size_t kMaxTextOffset = JournalTable::kMaxTextOffset;

constexpr std::string_view kEmptyLine = "RRRRRR";
constexpr std::size_t kFirstCompaction = 64 * 1024;

// Header cells 1 to 6 as an event line.
const std::string& HeaderLine() {
  static const std::string line = [] {
    std::string text;
    for (int c = 1; c < kColumns; ++c) {
      text += JournalHeader()[static_cast<std::size_t>(c)];
      text += kSeparator;
    }
    return text;
  }();
  return line;
}

bool HoldsSeparator(const EventFields& fields) {
  for (std::string_view f : fields) {
    if (f.find(kSeparator) != std::string_view::npos)
      return true;
  }
  return false;
}

// Counts one separator per field, so six empty fields give 6, the size of kEmptyLine, by which
// SetData recognises an empty row.
std::size_t FieldsSize(const EventFields& fields) {
  std::size_t size = 0;
  for (std::string_view f : fields)
    size += f.size() + 1;
  return size;
}

int Digits(long long n) {
  int digits = 1;
  for (; n >= 10; n /= 10)
    ++digits;
  return digits;
}

}  // namespace

const TableRow& JournalHeader() {
  static const TableRow header = {
      Ru("   №"),
      Ru("   Дата"),
      Ru("  Время"),
      Ru("         Cобытие"),  // the first letter is the Latin C
      Ru("       Область события"),
      Ru("  Детализация события"),
      Ru(" Источник события"),
  };
  return header;
}

// Both rows start as empty rows and row 0 is then overwritten directly, without Assign, because
// header and empty rows need no count in rows_in_text_.
JournalTable::JournalTable() : rows_(2) {
  rows_[0] = Row::Make(kHeaderRow, 0, HeaderLine().size() - 1);
  header_number_ = {kOwnNumber, JournalHeader()[kNumberColumn]};
}

// A negative count is taken as 0. Growing leaves numbered_end_ alone, so added rows have no
// number: a table numbered at 15 rows, cut to 2 and grown to 10 has numbers in row 1 only, until
// NumberRows runs again.
void JournalTable::SetRowCount(int count) {
  const std::size_t n = static_cast<std::size_t>(count < 0 ? 0 : count);
  if (n > rows_.capacity()) {
    // At least doubling the capacity keeps repeated growth by one row, as in AppendCopy, from
    // moving all rows each time.
    rows_.reserve(std::max(n, 2 * rows_.capacity()));
  }
  if (n < rows_.size()) {
    // Dropped rows are emptied through Assign first, so that their texts are counted down and
    // released; resize alone would leave the counts too high.
    for (std::size_t r = n; r < rows_.size(); ++r)
      Assign(static_cast<int>(r), Row{});
    std::erase_if(numbers_,
                  [n](const auto& cell) { return static_cast<std::size_t>(cell.first) >= n; });
    if (n == 0)
      header_number_ = {};
    numbered_end_ = std::min(numbered_end_, n);
  }
  rows_.resize(n);
}

void JournalTable::ReserveRows(int count) {
  static_assert(sizeof(Row) == 5, "a row stays five bytes");
  const std::size_t n = static_cast<std::size_t>(count < 0 ? 0 : count);
  if (n > rows_.capacity()) {
    rows_.reserve(n);
  }
}

// The view covers the final separator too, hence the + 1 on the end of the last cell. Wide and
// long rows use Start() as an index, and their Last() is 0 and means nothing.
std::string_view JournalTable::Line(const Row& row) const {
  switch (row.Text()) {
    case kHeaderRow:
      return HeaderLine();
    case kKeptText:
      return {kept_->data() + row.Start(), row.Last() + 1};
    case kOwnText:
      return {own_.data() + row.Start(), row.Last() + 1};
    case kLongRow:
      return long_[row.Start()].line;
    case kWideKeptRow: {
      const WideKeptRow& wide = wide_[row.Start()];
      return {kept_->data() + wide.start, wide.last + std::size_t{1}};
    }
    case kEmptyRow:
    case kTextKinds:
      break;
  }
  return kEmptyLine;
}

std::string_view JournalTable::Cell(int column, int row) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns)
    return {};
  if (column == kNumberColumn)
    return NumberText(row);
  const Row& r = rows_[static_cast<std::size_t>(row)];
  const std::string_view line = Line(r);
  if (r.Text() == kLongRow) {
    // Separators cannot be counted here, because a cell may hold "R" itself. With cells "01" and
    // "R1" the line begins "01RR1R" and ends holds 2 and 5, so column 2 begins at 3 and is 2
    // characters long.
    const std::array<std::size_t, 6>& ends = long_[r.Start()].ends;
    const std::size_t begin = column == 1 ? 0 : ends[static_cast<std::size_t>(column - 2)] + 1;
    return line.substr(begin, ends[static_cast<std::size_t>(column - 1)] - begin);
  }
  // The other lines hold exactly six separators, the last at their end:
  // cell c lies after the (c - 1)th.
  const char* at = line.data();
  const char* const end = at + line.size();
  // Column 2 of "01.02.24R10:00:00R..." skips one separator, at 8, and runs from 9 up to the one
  // at 17. The memchr results are used unchecked, which relies on the six separators being there.
  for (int c = 1; c < column; ++c)
    at = static_cast<const char*>(std::memchr(at, kSeparator, static_cast<std::size_t>(end - at))) + 1;
  const char* stop = static_cast<const char*>(std::memchr(at, kSeparator, static_cast<std::size_t>(end - at)));
  return {at, static_cast<std::size_t>(stop - at)};
}

std::string_view JournalTable::EventLine(int row) const {
  if (row < 0 || row >= RowCount())
    return kEmptyLine;
  return Line(rows_[static_cast<std::size_t>(row)]);
}

// An entry in numbers_ wins over the style of the whole table; a row with neither has no number.
std::uint8_t JournalTable::NumberStyle(int row) const {
  if (row == 0)
    return header_number_.style;
  if (!numbers_.empty()) {
    const auto cell = numbers_.find(row);
    if (cell != numbers_.end())
      return cell->second.style;
  }
  return row >= 1 && static_cast<std::size_t>(row) < numbered_end_ ? number_style_ : kNoNumber;
}

// Reading a number may build its block of 1024 rows, although the method is const. The characters
// sit behind shared pointers, so growing number_blocks_ does not move those that earlier views
// point at.
std::string_view JournalTable::NumberText(int row) const {
  const std::uint8_t style = NumberStyle(row);
  if (style == kNoNumber)
    return {};
  if (style == kOwnNumber)
    return row == 0 ? header_number_.text : numbers_.at(row).text;
  const std::size_t block = static_cast<std::size_t>(row / kNumberBlockRows);
  if (block >= number_blocks_.size())
    number_blocks_.resize(block + 1);
  std::shared_ptr<char[]>& slots = number_blocks_[block];
  if (!slots) {
    // A slot of 13 characters holds the ten digits of the largest 32-bit int and three blanks.
    slots = std::make_shared<char[]>(kNumberSlot * kNumberBlockRows, ' ');
    const int first = static_cast<int>(block) * kNumberBlockRows;
    for (int i = 0; i < kNumberBlockRows; ++i) {
      char* slot_end = slots.get() + kNumberSlot * static_cast<std::size_t>(i + 1);
      char digits[16];
      const auto printed = std::to_chars(digits, digits + sizeof digits, first + i);
      const std::size_t length = static_cast<std::size_t>(printed.ptr - digits);
      std::memcpy(slot_end - length, digits, length);
    }
  }
  // The view is cut from the right end of the slot. Row 1025 in style 3 is slot 1 of block 1: four
  // digits and three blanks make 7 characters, which end at offset 26 and read "   1025".
  const std::size_t length = style + static_cast<std::size_t>(Digits(row));
  const char* slot_end =
      slots.get() + kNumberSlot * static_cast<std::size_t>(row % kNumberBlockRows + 1);
  return {slot_end - length, length};
}

void JournalTable::SetCell(int column, int row, std::string_view text) {
  // Called only for its range check: a bad row, negative ones included, throws std::out_of_range
  // before anything changes.
  rows_.at(static_cast<std::size_t>(row));
  if (column < 0 || column >= kColumns)
    throw std::out_of_range("JournalTable::SetCell: no such column");
  if (column != kNumberColumn) {
    // A row's event line is replaced as a whole, so the other five cells are gathered as views and
    // go through SetData with the new one.
    EventFields fields;
    for (int c = 1; c < kColumns; ++c)
      fields[static_cast<std::size_t>(c - 1)] = c == column ? text : Cell(c, row);
    SetData(row, fields);
    return;
  }
  // Up to three blanks and the row's own number need no text of their own.
  std::uint8_t style = kNoNumber;
  if (!text.empty()) {
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, row);
    // In row 7, "   7" becomes style 3, while "07" or four blanks and "7" stay texts of their own.
    // Text made only of blanks leaves nothing to match the digits and is kept as its own too.
    style = row >= 1 && blanks <= 3 && text.substr(blanks) == std::string_view(digits, result.ptr)
                ? static_cast<std::uint8_t>(blanks)
                : kOwnNumber;
  }
  NumberCell cell{style, style == kOwnNumber ? std::string(text) : std::string()};
  const std::uint8_t usual =
      row >= 1 && static_cast<std::size_t>(row) < numbered_end_ ? number_style_ : kNoNumber;
  // An entry is stored only where the cell differs from what the row would show without one.
  // Emptying a numbered cell therefore stores kNoNumber, and setting the usual number again erases
  // the entry.
  if (row == 0)
    header_number_ = std::move(cell);
  else if (style == usual && style != kOwnNumber)
    numbers_.erase(row);
  else
    numbers_[row] = std::move(cell);
}

// Covers the rows present now and discards the cells set one by one; the header's number cell is
// untouched.
void JournalTable::NumberRows(int blanks) {
  number_style_ = static_cast<std::uint8_t>(std::clamp(blanks, 0, 3));
  numbered_end_ = rows_.size();
  numbers_.clear();
}

void JournalTable::Assign(int row, const Row& data) {
  Row& target = rows_[static_cast<std::size_t>(row)];
  const TextKind old_text = target.Text();
  // The new kind is counted before the old one is counted down. Replacing the only row of a kind
  // by another of that kind then does not reach 0, which would clear the text the new row has just
  // been given.
  ++rows_in_text_[data.Text()];
  target = data;
  // Text the last row referring to it has left is let go.
  if (--rows_in_text_[old_text] != 0)
    return;
  if (old_text == kKeptText || old_text == kWideKeptRow) {
    if (old_text == kWideKeptRow)
      wide_.clear();
    if (!HasKeptRows())
      kept_.reset();
  } else if (old_text == kOwnText) {
    own_.clear();
    if (own_.capacity() > kFirstCompaction)
      own_.shrink_to_fit();
    // Sends the next append through CompactOwnText, which reserves the buffer afresh.
    compact_at_ = 0;
  } else if (old_text == kLongRow) {
    long_.clear();
  }
}

void JournalTable::SetData(int row, const EventFields& fields) {
  rows_.at(static_cast<std::size_t>(row));
  const std::size_t size = FieldsSize(fields);
  if (size == kEmptyLine.size()) {
    Assign(row, Row{});
    return;
  }
  // A cell holding "R" is kept with where each cell ends.
  if (HoldsSeparator(fields)) {
    SetLongRow(row, fields, size);
    return;
  }
  // Fields that already lie in the kept text as an event line.
  if (kept_ && size - 1 <= kMaxRowOffset) {
    const char* begin = fields[0].data();
    const char* text = kept_->data();
    const std::size_t text_size = kept_->size();
    // The addresses are compared as integers because the fields may belong to an unrelated buffer,
    // where comparing the pointers for order has no defined result.
    const std::uintptr_t at_begin = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t at_text = reinterpret_cast<std::uintptr_t>(text);
    bool inside = at_begin >= at_text && at_begin - at_text <= text_size &&
                  size <= text_size - (at_begin - at_text) && at_begin - at_text <= kMaxTextOffset;
    const char* at = begin;
    for (std::size_t c = 0; inside && c < fields.size(); ++c) {
      // Each field must start right after the separator of the one before. The check of the whole
      // size above keeps the read of the separator inside the text.
      inside = fields[c].data() == at && at[fields[c].size()] == kSeparator;
      at += fields[c].size() + 1;
    }
    if (inside) {
      const std::size_t start = static_cast<std::size_t>(begin - text);
      // The row's one byte for the end of the last cell reaches 255, so a line of 256 bytes still
      // fits and one of 257 needs a wide entry.
      if (size - 1 > kMaxShortRowOffset) {
        wide_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint16_t>(size - 1)});
        Assign(row, Row::Make(kWideKeptRow, wide_.size() - 1, 0));
      } else {
        Assign(row, Row::Make(kKeptText, start, size - 1));
      }
      return;
    }
  }
  if (size - 1 > kMaxShortRowOffset) {
    SetLongRow(row, fields, size);
    return;
  }
  AppendOwnLine(row, fields, size);
}

// The line is built completely before long_ grows, as the fields may be views into lines that
// long_ holds and may move.
void JournalTable::SetLongRow(int row, const EventFields& fields, std::size_t size) {
  LongRow long_row;
  long_row.line.reserve(size);
  for (std::size_t c = 0; c < fields.size(); ++c) {
    long_row.line += fields[c];
    long_row.ends[c] = long_row.line.size();
    long_row.line += kSeparator;
  }
  long_.push_back(std::move(long_row));
  Assign(row, Row::Make(kLongRow, long_.size() - 1, 0));
}

// AppendKeptRow has checked both limits, so neither value is cut by the narrower types. The row is
// pushed without Assign and has to be counted here.
bool JournalTable::AppendWideKeptRow(std::size_t start, std::size_t last) {
  wide_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint16_t>(last)});
  rows_.push_back(Row::Make(kWideKeptRow, wide_.size() - 1, 0));
  ++rows_in_text_[kWideKeptRow];
  return true;
}

void JournalTable::AppendOwnLine(int row, const EventFields& fields, std::size_t size) {
  // The fields may be views into this table's own text, which appending
  // can move: such fields are copied out first.
  const std::uintptr_t own = reinterpret_cast<std::uintptr_t>(own_.data());
  bool aliased = false;
  for (std::string_view f : fields) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(f.data());
    aliased = aliased || (!f.empty() && at >= own && at - own < own_.capacity());
  }
  if (aliased) {
    std::string copies[6];
    EventFields safe;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      copies[c] = std::string(fields[c]);
      safe[c] = copies[c];
    }
    AppendOwnLine(row, safe, size);
    return;
  }
  if (own_.size() + size > compact_at_)
    CompactOwnText(size);
  // A row has 29 bits for its start. The check comes before anything is appended, so on this error
  // the row keeps its earlier cells.
  if (own_.size() + size > kMaxTextOffset)
    throw ErrorReport(Ru("Ошибка: журнал слишком велик."));
  const std::size_t start = own_.size();
  for (std::string_view f : fields) {
    own_ += f;
    own_ += kSeparator;
  }
  Assign(row, Row::Make(kOwnText, start, size - 1));
}

// Rows set cell by cell leave their earlier versions behind in the own
// text; once it has doubled, only what rows still refer to is kept.
void JournalTable::CompactOwnText(std::size_t room) {
  std::string compact;
  // Rows that share one line, as after CopyData within the table, get a copy each.
  for (Row& r : rows_) {
    if (r.Text() != kOwnText)
      continue;
    const std::string_view line(own_.data() + r.Start(), r.Last() + 1);
    r = Row::Make(kOwnText, compact.size(), r.Last());
    compact += line;
  }
  own_ = std::move(compact);
  // With 50000 bytes in use and 50 to add, the next compaction comes at 100100 bytes; small texts
  // wait until 65536.
  compact_at_ = std::max(kFirstCompaction, 2 * (own_.size() + room));
  own_.reserve(compact_at_);
}

// Rows still pointing into the former text are copied out before it is replaced, since their
// offsets would mean other bytes in the new one.
void JournalTable::KeepText(std::shared_ptr<const LargeText> text) {
  if (text == kept_)
    return;
  MoveKeptRowsToOwnText();
  kept_ = std::move(text);
}

void JournalTable::MoveKeptRowsToOwnText() {
  if (!HasKeptRows())
    return;
  // Assign resets kept_ once the last kept row has moved; this reference holds the bytes until the
  // loop is done with its views.
  const std::shared_ptr<const LargeText> old = kept_;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const TextKind text = rows_[r].Text();
    if (text != kKeptText && text != kWideKeptRow)
      continue;
    EventFields fields;
    for (int c = 1; c < kColumns; ++c)
      fields[static_cast<std::size_t>(c - 1)] = Cell(c, static_cast<int>(r));
    const std::size_t size = FieldsSize(fields);
    if (size - 1 > kMaxShortRowOffset)
      SetLongRow(static_cast<int>(r), fields, size);
    else
      AppendOwnLine(static_cast<int>(r), fields, size);
  }
}

void JournalTable::CopyData(const JournalTable& source, int from, int to) {
  rows_.at(static_cast<std::size_t>(to));
  if (from < 0 || from >= source.RowCount()) {
    Assign(to, Row{});
    return;
  }
  const Row& data = source.rows_[static_cast<std::size_t>(from)];
  const TextKind text = data.Text();
  // For these rows the five bytes are enough: empty and header rows need no text, and within one
  // table the places stay valid.
  const bool shared = text == kEmptyRow || text == kHeaderRow || &source == this;
  if (!shared && (text == kKeptText || text == kWideKeptRow)) {
    // A kept text that no row uses gives way to the source's, so that the rows can share it. If
    // other rows still use a different one, the cells are copied through SetData.
    if (!HasKeptRows())
      kept_ = source.kept_;
    if (kept_ == source.kept_) {
      if (text == kWideKeptRow) {
        // The index in the source's row is valid only for the source's wide_, so the entry is
        // copied and a new row made for it.
        wide_.push_back(source.wide_[data.Start()]);
        Assign(to, Row::Make(kWideKeptRow, wide_.size() - 1, 0));
      } else {
        Assign(to, data);
      }
      return;
    }
  }
  if (shared) {
    Assign(to, data);
    return;
  }
  EventFields fields;
  for (int c = 1; c < kColumns; ++c)
    fields[static_cast<std::size_t>(c - 1)] = source.Cell(c, from);
  SetData(to, fields);
}

void JournalTable::AppendCopy(const JournalTable& source, int from) {
  if (&source != this && from >= 0 && from < source.RowCount()) {
    const Row& data = source.rows_[static_cast<std::size_t>(from)];
    if (data.Text() == kKeptText && (!HasKeptRows() || kept_ == source.kept_)) {
      kept_ = source.kept_;
      rows_.push_back(data);
      ++rows_in_text_[kKeptText];
      return;
    }
  }
  const int row = RowCount();
  // Growing can move the rows even when the source is this table, so CopyData gets row numbers and
  // not a reference.
  SetRowCount(row + 1);
  CopyData(source, from, row);
}

void JournalTable::ClearData(int row) {
  rows_.at(static_cast<std::size_t>(row));
  Assign(row, Row{});
}

JournalTable MakeStartupJournalTable() {
  JournalTable table;
  // The rows must exist before NumberRows, which numbers only those already there.
  table.SetRowCount(15);
  table.NumberRows(3);
  return table;
}

bool IsJournalEmpty(const JournalTable& table) {
  return table.Cell(kDateColumn, 1).empty();
}

void ClearJournalTable(JournalTable& table) {
  // Row 1 survives the cut below and must be emptied here. A table with fewer than two rows is
  // grown to two.
  for (int r = 1; r < table.RowCount(); ++r)
    table.ClearData(r);
  table.SetRowCount(2);
}

}  // namespace journex
