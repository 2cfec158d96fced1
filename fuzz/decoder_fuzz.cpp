// The decoder over arbitrary journal images: whatever the panel sends, the
// decoder ends, and the rows it makes are saved and opened again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "fuzz_input.hpp"
#include "journal/decoder.hpp"
#include "base/error.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"

using namespace journex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes no packet reached read as 0, as in a fresh image buffer.
  JournalImage image{};
  std::copy_n(data, std::min(size, image.size()), image.begin());

  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  DecodeOutcome outcome;
  bool stopped = false;
  try {
    outcome = DecodeJournal(image, table);
  } catch (const ErrorReport&) {
    // An unreadable timestamp met by the wrap correction: the rows stay
    // where the correction had moved them, some of them behind the table.
    stopped = true;
  }
  const unsigned count = EventCount(image);
  const unsigned slots = std::min<unsigned>(count, kMaxSlots);
  // An error report ends the command: the outcome is not handed back then.
  fuzz::Require(stopped || outcome.events_not_received == count - slots,
                "events beyond the image counted");
  if (count == 0) {
    fuzz::Require(table.RowCount() == 2 && IsJournalEmpty(table), "event count 0 changes nothing");
    return 0;
  }
  fuzz::Require(stopped ? table.RowCount() >= static_cast<int>(slots) + 1
                        : table.RowCount() == static_cast<int>(slots) + 1,
                "one row per record slot");

  // Save all, then Open: the decoder writes no separator into a cell, so
  // every cell comes back as it was.
  ByteOutput saved;
  AppendJournalText(saved, table);
  ByteOutput report;
  AppendReportText(report, table, SaveAllReportStyle(), "journal.doc");
  if (IsJournalEmpty(table))
    return 0;
  JournalTable reopened;
  FillJournalFromText(std::make_shared<const LargeText>(saved.Text()), reopened);
  fuzz::Require(reopened.RowCount() == table.RowCount(), "reopened row count");
  for (int r = 1; r < table.RowCount(); ++r) {
    for (int c = 1; c < kColumns; ++c)
      fuzz::Require(reopened.Cell(c, r) == table.Cell(c, r), "reopened cell");
  }
  return 0;
}
