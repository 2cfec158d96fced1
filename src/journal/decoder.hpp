// DecodeJournal turns a journal image into rows of the journal table: date,
// time and the four event texts of every stored event, put into time order
// by the ring start and a wrap correction.
#pragma once

#include <string>

#include "journal/image.hpp"
#include "journal/journal_table.hpp"

namespace journex {

struct DecodeOutcome {
  // A record with an all-zero date or an unknown event code ended the
  // decoding; the caller shows NonStandardJournalMessage, then the status.
  bool non_standard = false;
  // Events the panel counted beyond the 968 record slots of the image; the
  // caller shows EventsBeyondImageMessage when this is not 0.
  unsigned events_not_received = 0;
};

// Decodes into a table that the caller has cleared. An ErrorReport (an
// unreadable timestamp met by the wrap correction) leaves the rows as far
// as the correction had moved them.
DecodeOutcome DecodeJournal(const JournalImage& image, JournalTable& table);

std::string NonStandardJournalMessage();
std::string NonStandardJournalStatus();
std::string EventsBeyondImageMessage();

}  // namespace journex
