// The TCP seam on Windows: Winsock 2, started once for the program's run.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>

#include "link/net/lookup_thread.hpp"
#include "link/net/tcp_socket.hpp"
#include "link/net/tcp_connect.hpp"
#include "link/net/tcp_socket_errors.hpp"

namespace journex {
namespace {

using Clock = std::chrono::steady_clock;

// The first call starts Winsock and its outcome is kept, so a failed start is not tried again.
// Initialising a local static is thread-safe, so callers on several threads still start it once.
bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Waits at most `wait` until `s` can be read (or has ended), or written,
// or its connection attempt has failed.
bool WaitFor(SOCKET s, bool write, std::chrono::milliseconds wait) {
  // Winsock reports a failed connection attempt in the exception set, not in the write set.
  // Without `failed`, a refused connection would go unnoticed until the deadline.
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  const long ms = static_cast<long>(std::max<long long>(wait.count(), 0));
  // Split into seconds and microseconds: 1500 ms gives 1 s and 500000 us.
  timeval timeout{.tv_sec = ms / 1000, .tv_usec = (ms % 1000) * 1000};
  // Winsock ignores the first argument, so 0 will do. An error of select itself (n below 0) counts
  // as nothing ready.
  const int n = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &timeout);
  return n > 0;
}

// Owns the socket handle, with INVALID_SOCKET for closed; copying is deleted so that one object
// alone closes it.
class WinsockTcpSocket final : public TcpSocket {
 public:
  explicit WinsockTcpSocket(SOCKET s) : socket_(s) {}
  ~WinsockTcpSocket() override { Close(); }
  WinsockTcpSocket(const WinsockTcpSocket&) = delete;
  WinsockTcpSocket& operator=(const WinsockTcpSocket&) = delete;

  // `size` must be above 0, as an empty request also makes recv return 0, which is read here as
  // the end of the connection.
  long Receive(std::uint8_t* bytes, std::size_t size) override {
    if (socket_ == INVALID_SOCKET)
      return -1;
    const int got = ::recv(socket_, reinterpret_cast<char*>(bytes), static_cast<int>(size), 0);
    if (got > 0)
      return got;
    if (got == 0)
      return -1;
    // Nothing waiting is an error to Winsock, told from a broken connection by its code. The code
    // has to be read before another Winsock call can replace it.
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  }

  long Send(const std::uint8_t* bytes, std::size_t size) override {
    if (socket_ == INVALID_SOCKET)
      return -1;
    const int put =
        ::send(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
    if (put >= 0)
      return put;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  }

  bool WaitReadable(std::chrono::milliseconds wait) override {
    // A closed socket answers false at once; INVALID_SOCKET must not get into the sets, where it
    // would make select fail.
    return socket_ != INVALID_SOCKET && WaitFor(socket_, false, wait);
  }
  bool WaitWritable(std::chrono::milliseconds wait) override {
    return socket_ != INVALID_SOCKET && WaitFor(socket_, true, wait);
  }

  void Close() override {
    if (socket_ != INVALID_SOCKET)
      ::closesocket(socket_);
    // Lets Close be called again, and the destructor run after it, without closing a handle that
    // may since belong to another socket.
    socket_ = INVALID_SOCKET;
  }
  // Tells whether Close has been called here. A connection ended by the other side still counts as
  // open until then; Receive and Send report that end with -1.
  bool IsOpen() const override { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// On success the caller owns the returned handle. On failure the handle is already closed and
// `failure` says why.
SOCKET ConnectOne(const addrinfo& address, Clock::time_point deadline,
                  const std::function<bool()>& cancelled, ConnectFailure& failure) {
  const SOCKET s = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (s == INVALID_SOCKET) {
    failure = ConnectFailureOfError(::WSAGetLastError());
    return INVALID_SOCKET;
  }
  // Must come before connect, which would otherwise block past the deadline and leave `cancelled`
  // unasked.
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
  const BOOL one = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  int error = 0;
  if (::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
      // The result if the loop runs out of time; once the attempt is over, SO_ERROR replaces it,
      // with 0 for success.
      error = WSAETIMEDOUT;
      // Kept apart from `error`, because ConnectFailureOfError has no code that leads to
      // kCancelled.
      bool given_up = false;
      while (Clock::now() < deadline) {
        if (cancelled && cancelled()) {
          given_up = true;
          break;
        }
        // Waits 5 ms at a time so that `cancelled` is asked often, and less near the end: with 2.3
        // ms left the wait is 2.3 ms, rounded up to 3.
        const auto slice = std::min<Clock::duration>(deadline - Clock::now(), kCancelCheckInterval);
        if (WaitFor(s, true, std::chrono::ceil<std::chrono::milliseconds>(slice))) {
          int size = sizeof error;
          if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
            error = ::WSAGetLastError();
          break;
        }
      }
      if (given_up) {
        ::closesocket(s);
        failure = ConnectFailure::kCancelled;
        return INVALID_SOCKET;
      }
    }
  }
  if (error != 0) {
    ::closesocket(s);
    failure = ConnectFailureOfError(error);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

// A missing address family or local address counts as no route, so ConnectToAny still prefers a
// refusal from another address over it. A time-out may come from the system or from the value
// ConnectOne presets.
ConnectFailure ConnectFailureOfError(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return ConnectFailure::kRefused;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
    case WSAEADDRNOTAVAIL:
    case WSAEAFNOSUPPORT:
      return ConnectFailure::kUnreachable;
    case WSAETIMEDOUT:
      return ConnectFailure::kTimedOut;
    default:
      return ConnectFailure::kOther;
  }
}

TcpConnection ConnectTcp(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds timeout,
                         const std::function<bool()>& cancelled) {
  // Has to precede the look-up, since getaddrinfo also fails until WSAStartup has succeeded.
  if (!WinsockStarted())
    return {.socket = nullptr, .failure = ConnectFailure::kOther};
  const Clock::time_point deadline = Clock::now() + timeout;
  // The look-up works on its own copies of the host and port. An empty result means that it did
  // not finish, and `failure` then tells why.
  auto waited = net_detail::LookUpWithin<net_detail::LookupResult>(
      [host, port] { return net_detail::LookUp(host, port); }, deadline, cancelled);
  if (!waited.result)
    return {.socket = nullptr, .failure = waited.failure};
  if (waited.result->error != 0)
    return {.socket = nullptr, .failure = ConnectFailure::kUnknownHost};
  // `waited` keeps the address list alive while ConnectToAny walks it; the lambda's references
  // hold because it is called before this function returns.
  return net_detail::ConnectToAny(
      waited.result->addresses.get(), deadline,
      [&](const addrinfo& address, ConnectFailure& failure) -> std::unique_ptr<TcpSocket> {
        const auto s = ConnectOne(address, deadline, cancelled, failure);
        // SOCKET is unsigned, so a test for a negative value, as with a POSIX descriptor, would
        // never be true.
        if (s == INVALID_SOCKET)
          return nullptr;
        return std::make_unique<WinsockTcpSocket>(s);
      });
}

}  // namespace journex
