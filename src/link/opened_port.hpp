// A serial port as every adapter gives it to the transfer: a ByteLink that
// has been opened and set up for the panel, that can drop what is waiting
// and be closed. Opening it, and the thread it is driven from, belong to
// the adapter; what is done with an opened port is written here once.
#pragma once

#include <functional>
#include <memory>

#include "journal/image.hpp"
#include "link/byte_link.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

class OpenedPort : public ByteLink {
 public:
  // Drops whatever is waiting in either direction.
  virtual void Purge() = 0;
  // Gives the device back. From then on a receive gives no byte at once
  // and a send goes nowhere; closing again does nothing. Destroying an
  // open port closes it.
  virtual void Close() = 0;
};

// What opening a port gave: the port, or why there is none (no cause: it
// was given up because the transfer was cancelled meanwhile).
struct PortOpening {
  std::unique_ptr<OpenedPort> port;            // set when the port was opened
  PortOpenCause cause = PortOpenCause::kNone;  // set when it was not
};

// Opens the device at the speed of `settings` and sets it up for the
// panel: 8 data bits, no parity, one stop bit, DTR and RTS raised (a device
// that cannot raise them is used all the same), at most 110 ms for every
// single-byte receive and send; then lets the line settle for 300 ms.
using PortOpener = std::function<PortOpening(const PortSettings& settings)>;

// Runs `work` on a new thread of the highest priority that can drive the
// adapter's ports, and waits until it has ended. A port is opened, used
// and closed on one such thread.
using TransferThreadRunner = std::function<void(const std::function<void()>& work)>;

// A serial port adapter: how it opens a port, and where its ports run.
struct PortAdapter {
  PortOpener open;
  TransferThreadRunner run_on_transfer_thread;
};

// The transfer's own work, on the calling thread: opens the port (handing
// the opener the transfer's cancellation, when `settings` has none),
// purges it, runs ReceiveJournal and closes the port whatever the outcome.
// A port that cannot be opened ends at once with the no-answer outcome,
// carrying the device (Windows-1251) and the cause (PortNotOpened); one
// given up because the transfer was cancelled ends as cancelled.
TransferResult ReceiveJournalThrough(const PortOpener& open, const PortSettings& settings,
                                     JournalImage& image, const TransferControl& control);

// ReceiveJournalThrough the adapter's opener, on its transfer thread.
TransferResult ReadJournalThrough(const PortAdapter& adapter, const PortSettings& settings,
                                  JournalImage& image, const TransferControl& control);

}  // namespace journex
