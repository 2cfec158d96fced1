// What making a TCP connection does the same on every system: looking the
// host up (getaddrinfo, on both systems) and trying its addresses in turn.
// Included by each system's half after that system's socket headers.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "link/net/tcp_socket.hpp"
#include "link/net/tcp_socket_errors.hpp"

namespace journex::net_detail {

struct LookupResult {
  int error = 0;
  std::shared_ptr<addrinfo> addresses;
};

// The TCP addresses of `host` (a name, an IPv4 or IPv6 address) at `port`.
inline LookupResult LookUp(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  LookupResult result;
  result.error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (result.error == 0)
    result.addresses.reset(found, ::freeaddrinfo);
  return result;
}

// Tries the addresses in turn with `connect_one` (an address and the
// failure to fill in; the connected socket or nothing) until one connects,
// the user cancels or the deadline passes:
// the connection, or the most telling failure of all the addresses (a
// refusal over no route over no answer).
inline TcpConnection ConnectToAny(
    const addrinfo* addresses, std::chrono::steady_clock::time_point deadline,
    const std::function<std::unique_ptr<TcpSocket>(const addrinfo&, ConnectFailure&)>&
        connect_one) {
  ConnectFailure failure = ConnectFailure::kOther;
  for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
    ConnectFailure this_one = ConnectFailure::kOther;
    if (std::unique_ptr<TcpSocket> socket = connect_one(*address, this_one))
      return {.socket = std::move(socket), .failure = ConnectFailure::kNone};
    if (this_one == ConnectFailure::kCancelled)
      return {.socket = nullptr, .failure = this_one};
    failure = MoreTellingFailure(failure, this_one);
    if (std::chrono::steady_clock::now() >= deadline)
      break;
  }
  return {.socket = nullptr, .failure = failure};
}

}  // namespace journex::net_detail
