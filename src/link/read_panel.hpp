// Reading the journal from the panel through the system's own serial port
// adapter that the program is linked with: the POSIX one, or the Win32 one
// on Windows. Each of them supplies NativePortAdapter; the reading itself
// is written once, over it.
#pragma once

#include "journal/image.hpp"
#include "link/opened_port.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

// The native adapter's opener and transfer thread (the thread runs at the
// highest priority the system grants).
const PortAdapter& NativePortAdapter();

// On a transfer thread of the native adapter: opens the port (a network
// address through the network port, net/net_port.hpp), purges it,
// runs ReceiveJournal and closes the port whatever the outcome. A port
// that cannot be opened ends at once with the no-answer outcome.
TransferResult ReadJournalFromPanel(const PortSettings& settings, JournalImage& image,
                                    const TransferControl& control);

}  // namespace journex
