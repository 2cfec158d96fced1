// The one seam between the network port and the system: a TCP connection
// through POSIX sockets or Winsock (tcp_socket_posix.cpp,
// tcp_socket_win32.cpp). Nothing here waits longer than it is told, and
// every wait that may be long asks whether to give up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace journex {

// Why a connection could not be made.
enum class ConnectFailure {
  kNone,
  kUnknownHost,  // the name is not known (or not found in time)
  kRefused,      // nothing accepts connections at that port
  kUnreachable,  // no route to the host or its network
  kTimedOut,     // no answer in time
  kCancelled,    // given up because the caller asked
  kOther,
};

// A connected, non-blocking TCP socket that sends every byte at once (no
// coalescing of small writes). Closing it ends the connection at once.
class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  // Takes up to `size` bytes that have arrived: how many (more than 0), 0
  // when none are waiting, -1 when the connection has ended (closed by
  // the other side, broken, or closed here).
  virtual long Receive(std::uint8_t* bytes, std::size_t size) = 0;
  // Sends what it can of `size` bytes without waiting: how many, or -1
  // when the connection has ended.
  virtual long Send(const std::uint8_t* bytes, std::size_t size) = 0;
  // Waits at most `wait` until something can be received (or the
  // connection has ended): true then, false after the time-out.
  virtual bool WaitReadable(std::chrono::milliseconds wait) = 0;
  // Waits at most `wait` until something can be sent.
  virtual bool WaitWritable(std::chrono::milliseconds wait) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

struct TcpConnection {
  std::unique_ptr<TcpSocket> socket;  // set when connected
  ConnectFailure failure = ConnectFailure::kNone;
};

// Looks `host` up (a name, an IPv4 or IPv6 address) and connects to
// `port` at the first of its addresses that accepts. Gives up when
// `timeout` has passed since the call, and within a few milliseconds of
// `cancelled` turning true (when given). A refusal, or no route, at every
// address is reported as such; no answer from any as a time-out.
TcpConnection ConnectTcp(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds timeout, const std::function<bool()>& cancelled);

// How long a single wait lasts before `cancelled` is asked again.
inline constexpr std::chrono::milliseconds kCancelCheckInterval{5};

}  // namespace journex
