// Addresses of serial ports reached through the network: a serial device
// server, an Ethernet-to-serial converter or a computer that serves its
// serial port over TCP.
//   socket://HOST:PORT   raw TCP: the line's bytes as they are
//   rfc2217://HOST:PORT  Telnet with the COM port control option, which
//                        also sets the remote line up
// HOST is a name, an IPv4 address or an IPv6 address in brackets
// ([::1]).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace journex {

enum class NetworkProtocol { kRawTcp, kTelnetComPort };

struct NetworkAddress {
  NetworkProtocol protocol = NetworkProtocol::kRawTcp;
  std::string host;  // without the brackets of an IPv6 address
  std::uint16_t port = 0;
};

// Whether `device` names a network port: it begins with "socket://" or
// "rfc2217://" (in any case), whether or not the rest is a good address.
bool IsNetworkAddress(const std::string& device);

// The address `device` names; none when it is not a network address or
// its host or port is missing or wrong (a port from 1 to 65535).
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device);

}  // namespace journex
