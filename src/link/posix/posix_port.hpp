// The serial port to the panel on a POSIX system, through termios and the
// system's own calls: the native adapter of journex-cli there. It needs no
// library beyond the C library; its users see an OpenedPort.
#pragma once

#include <termios.h>

#include <functional>
#include <optional>

#include "link/opened_port.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

// The termios speed constant of `baud`; none for a speed the adapter does
// not offer (it offers 1200, 2400, 4800, 9600, 19200, 38400, 57600 and
// 115200 baud).
std::optional<speed_t> TermiosSpeed(int baud);

// `settings` made raw 8N1 at `speed` for the panel: no parity, one stop
// bit, no flow control of either kind, no echo or line editing, the
// receiver on and the modem lines' state ignored; reads return at once
// (the adapter waits with poll).
termios PanelLineSettings(termios settings, speed_t speed);

// What an errno of opening or claiming the device means to the user.
PortOpenCause CauseOfOpenErrno(int error);

// Opens the device for reading and writing, not as the controlling
// terminal, claims it for this program alone (exclusive use and a lock, so
// that neither another user nor another program of the same user opens it
// while it is held), sets it up as PanelLineSettings says, raises DTR and
// RTS (a device without modem lines, such as a pseudo-terminal, is used
// all the same), and lets the line settle for 300 ms. Every single-byte
// receive and send waits at most 110 ms. Closing the port gives up its
// claim and puts back the settings it found.
//
// Why a device cannot be opened: kNoSuchDevice (no such file or device),
// kNoPermission (the user may not read and write it), kBusy (held by
// another program), kOther (not a terminal, or a speed the adapter does
// not offer, or any other failure).
PortOpening OpenPosixPort(const PortSettings& settings);

// Runs `work` on a new thread at the highest priority its scheduling
// policy allows (a refused priority is no failure) and waits until it has
// ended.
void RunOnPosixTransferThread(const std::function<void()>& work);

}  // namespace journex
