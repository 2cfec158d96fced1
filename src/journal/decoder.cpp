/*
 * Fills the table in slot order with three passes over the records, dates, then times, then event
 * texts, and afterwards rearranges the rows. A bad record stops the decoding at once, so the later
 * passes and the reordering do not happen and the rows stay partly filled in slot order.
 * RotateRing brings the ring start to row 1. CorrectWrap then compares times and moves a leading
 * run of rows behind the last one, so it needs the rotation done first.
 */
#include "journal/decoder.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "journal/event_time.hpp"
#include "journal/vocabulary.hpp"

namespace journex {
namespace {

// High nibble * 10 + low nibble, without validation (0xA5 reads as 105).
unsigned Bcd(std::uint8_t byte) {
  return (byte >> 4) * 10u + (byte & 0x0Fu);
}

std::string TwoDigits(unsigned value) {
  if (value >= 10)
    return Decimal(value);
  return std::string{'0', static_cast<char>('0' + value)};
}

// Copies the first k rows behind row q, then shifts everything up by k. With q = 5 and k = 2,
// slots 0 1 2 3 4 become 2 3 4 0 1. A k above q wraps round, since rows already copied are copied
// again: q = 2 and k = 3 give slots 1 0.
void RotateRing(JournalTable& table, int q, int k) {
  table.SetRowCount(q + 1 + k);
  table.NumberRows(1);
  for (int i = 1; i <= k; ++i) {
    table.CopyData(i, q + i);
    table.ClearData(i);
  }
  for (int r = 1; r <= q + k; ++r)
    table.CopyData(r + k, r);
  table.SetRowCount(q + 1);
}

// A row's moment, read from the start of its event line: the date cell,
// the separator and the time cell.
EventTime RowTime(const JournalTable& table, int row) {
  // Cutting the line here keeps the event texts out of the error message if the time cannot be
  // read.
  const std::size_t timed = table.Cell(kDateColumn, row).size() + 1 + table.Cell(kTimeColumn, row).size();
  return ReadEventTimestamp(table.EventLine(row).substr(0, timed));
}

// Moves the first rows that are not earlier than the last row behind it.
void CorrectWrap(JournalTable& table, int q) {
  if (q < 2)
    return;  // nothing to move, and no time is read
  const EventTime last = RowTime(table, q);
  int moved = 0;
  // With times 5, 6, 1, 3 the first two rows move behind the 3, giving 1, 3, 5, 6.
  for (int i = 1; i <= q - 1; ++i) {
    if (!(last <= RowTime(table, i)))
      break;
    table.SetRowCount(table.RowCount() + 1);
    table.CopyData(i, table.RowCount() - 1);
    table.ClearData(i);
    ++moved;
  }
  if (moved == 0)
    return;
  for (int r = moved + 1; r <= q + moved; ++r)
    table.CopyData(r, r - moved);
  table.SetRowCount(q + 1);
}

}  // namespace

std::string NonStandardJournalMessage() {
  return Ru(
      "Ошибка: журнал событий не будет отображен полностью, т.к. события имеют "
      "нестандартный вид. Во избежание такой ошибки необходима очистка журнала после "
      "смены ПО прибора!");
}

std::string NonStandardJournalStatus() {
  return Ru("Необходима очистка журнала после смены ПО прибора!");
}

std::string EventsBeyondImageMessage() {
  return Ru(
      "Внимание: в приборе записано больше событий, чем помещается в принятом журнале. "
      "Показаны первые 968 событий, остальные события получить не удалось.");
}

DecodeOutcome DecodeJournal(const JournalImage& image, JournalTable& table) {
  DecodeOutcome outcome;
  const unsigned count = EventCount(image);
  if (count == 0)
    return outcome;
  // A count of 1000 gives 968 rows and 32 events not received.
  const int q = static_cast<int>(std::min<unsigned>(count, kMaxSlots));
  outcome.events_not_received = count - static_cast<unsigned>(q);
  const int k = static_cast<int>(RingStart(image));

  table.SetRowCount(q + 1);
  table.NumberRows(3);

  for (int s = 0; s < q; ++s) {
    const std::uint8_t* record = EventRecord(image, static_cast<std::size_t>(s));
    const unsigned day = Bcd(record[5]);
    const unsigned month = Bcd(record[6]);
    // Unlike day and month, the year byte is taken as a plain number: 0x12 is month 12 but year
    // 18.
    const unsigned year = record[7];
    table.SetCell(kDateColumn, s + 1,
                  TwoDigits(day) + "." + TwoDigits(month) + "." + TwoDigits(year));
    if (day == 0 && month == 0 && year == 0) {
      outcome.non_standard = true;
      return outcome;
    }
  }

  for (int s = 0; s < q; ++s) {
    const std::uint8_t* record = EventRecord(image, static_cast<std::size_t>(s));
    table.SetCell(kTimeColumn, s + 1,
                  TwoDigits(Bcd(record[4])) + ":" + TwoDigits(Bcd(record[3])) + ":" +
                      TwoDigits(Bcd(record[2])));
  }

  for (int s = 0; s < q; ++s) {
    const std::uint8_t* record = EventRecord(image, static_cast<std::size_t>(s));
    if (record[0] >= kEventCodes) {
      outcome.non_standard = true;
      return outcome;
    }
    const auto cells = EventCells(image, record);
    for (int c = 0; c < 4; ++c)
      table.SetCell(kEventColumn + c, s + 1, cells[c]);
  }

  RotateRing(table, q, k);
  CorrectWrap(table, q);
  return outcome;
}

}  // namespace journex
