// Reading the journal from the panel through the serial port adapter that
// the program is linked with: the Qt one, or the native one on Windows.
#pragma once

#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

// On a transfer thread of its own at the highest priority: opens the port,
// purges it, runs ReceiveJournal and closes the port whatever the outcome.
// A port that cannot be opened ends at once with the no-answer outcome.
TransferResult ReadJournalFromPanel(const PortSettings& settings, JournalImage& image,
                                    const TransferControl& control);

}  // namespace journex
