// The panel's serial port reached through the network: a serial device
// server, an Ethernet-to-serial converter, or a computer serving its port
// (for example with ser2net). It is one more serial port adapter: an
// OpenedPort over a TCP connection, raw (socket://HOST:PORT) or Telnet
// with the COM port control option (rfc2217://HOST:PORT). No Qt; POSIX
// sockets or Winsock underneath (tcp_socket.hpp).
#pragma once

#include <chrono>

#include "link/opened_port.hpp"
#include "link/port_name.hpp"

namespace journex {

struct NetworkPortTimes {
  // How long making the connection may take, the name's look-up included.
  std::chrono::milliseconds connect = std::chrono::seconds(5);
  // How long, after the line has settled, opening waits for the server to
  // confirm the speed (rfc2217, once the server has taken the option).
  std::chrono::milliseconds speed_confirmation = std::chrono::seconds(2);
  // How long a purge waits for the server to confirm it (rfc2217).
  std::chrono::milliseconds purge_confirmation = std::chrono::milliseconds(500);
};

// Connects to the address in `settings.device` and sets the port up as a
// serial port is for the panel: every single-byte receive and send waits
// at most 110 ms; then the line settles for 300 ms. Over rfc2217 the remote
// line is set to 8 data bits, no parity, one stop bit, no flow control and
// `settings.baud`, with DTR and RTS raised; what the server leaves
// unconfirmed does not stop the transfer, but a speed it reports
// differently (or a server that refuses the option) does. Purging drops
// what waits here and, over rfc2217, asks the server to purge its line
// both ways. A connection that ends gives no byte at once from then on; a
// receive that is waiting, and opening, end within a few milliseconds of
// `settings.cancelled` turning true, which closes the connection.
//
// Why a port cannot be opened: kBadAddress, kUnknownHost, kRefused,
// kUnreachable, kTimedOut (nothing within `times.connect`),
// kClosedAtOnce (the server accepted and closed the connection while the
// line settled, as a server does whose port another client holds),
// kSpeedRefused, kOther.
PortOpening OpenNetworkPort(const PortSettings& settings, const NetworkPortTimes& times = {});

// Opens network addresses (IsNetworkAddress) with OpenNetworkPort and any
// other device with `device_opener`.
PortOpener WithNetworkPorts(PortOpener device_opener);

}  // namespace journex
