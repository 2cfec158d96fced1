// The TCP seam on POSIX systems: BSD sockets and poll.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/net/lookup_thread.hpp"
#include "link/net/tcp_socket.hpp"
#include "link/net/tcp_connect.hpp"
#include "link/net/tcp_socket_errors.hpp"

namespace journex {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` at most `wait`: true when one of them (or a
// hang-up, an error) has come.
bool WaitFor(int fd, short events, std::chrono::milliseconds wait) {
  // The end is fixed once, so a wait that signals interrupt goes on with what is left instead of
  // starting afresh.
  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    // Rounded up, because poll counts whole milliseconds: 0.4 ms left becomes 1, where cutting it
    // to 0 would return before the time is over. The floor of 0 matters too, since poll takes a
    // negative time-out as waiting for ever.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{.fd = fd, .events = events, .revents = 0};
    const int n = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (n < 0 && errno == EINTR)
      continue;
    return n > 0 && ready.revents != 0;
  }
}

// Owns the descriptor: -1 stands for closed, and copying is deleted so that two objects never
// close the same number.
class PosixTcpSocket final : public TcpSocket {
 public:
  explicit PosixTcpSocket(int fd) : fd_(fd) {}
  ~PosixTcpSocket() override { Close(); }
  PosixTcpSocket(const PosixTcpSocket&) = delete;
  PosixTcpSocket& operator=(const PosixTcpSocket&) = delete;

  // `size` must be above 0: recv also returns 0 for an empty request, which would be taken here
  // for the other side's closing. An end found here leaves `fd_` open until Close.
  long Receive(std::uint8_t* bytes, std::size_t size) override {
    if (fd_ < 0)
      return -1;
    for (;;) {
      const ssize_t got = ::recv(fd_, bytes, size, 0);
      if (got > 0)
        return static_cast<long>(got);
      if (got == 0)
        return -1;  // closed by the other side
      if (errno == EINTR)
        continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
  }

  long Send(const std::uint8_t* bytes, std::size_t size) override {
    if (fd_ < 0)
      return -1;
    for (;;) {
      // No SIGPIPE when the other side has gone: the error says so.
      const ssize_t put = ::send(fd_, bytes, size, MSG_NOSIGNAL);
      if (put >= 0)
        return static_cast<long>(put);
      if (errno == EINTR)
        continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
  }

  bool WaitReadable(std::chrono::milliseconds wait) override {
    // The check comes first because poll skips a negative descriptor and would just sleep through
    // the whole wait.
    return fd_ >= 0 && WaitFor(fd_, POLLIN, wait);
  }
  bool WaitWritable(std::chrono::milliseconds wait) override {
    return fd_ >= 0 && WaitFor(fd_, POLLOUT, wait);
  }

  void Close() override {
    if (fd_ >= 0)
      ::close(fd_);
    // Forgetting the number makes a second Close, or the destructor after it, harmless; the system
    // may have given the same number to another file by then.
    fd_ = -1;
  }
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  int fd_;
};

// One attempt at one address; the socket when it connected.
int ConnectOne(const addrinfo& address, Clock::time_point deadline,
               const std::function<bool()>& cancelled, ConnectFailure& failure) {
  // Close-on-exec keeps a program started from this one from inheriting the descriptor, which
  // would hold the connection open after Close.
  const int fd =
      ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) {
    failure = ConnectFailureOfError(errno);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int error = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    // The descriptor is non-blocking, so connect normally returns with the attempt still under
    // way. After EINTR the attempt goes on as well, and is waited for in the same way rather than
    // begun again.
    if (error == EINPROGRESS || error == EINTR) {
      // Stands unless the loop learns otherwise, so running out of time, or starting with none
      // left, ends as a time-out.
      error = ETIMEDOUT;
      while (Clock::now() < deadline) {
        if (cancelled && cancelled()) {
          error = ECANCELED;
          break;
        }
        const auto slice = std::min<Clock::duration>(deadline - Clock::now(), kCancelCheckInterval);
        if (WaitFor(fd, POLLOUT,
                    std::chrono::ceil<std::chrono::milliseconds>(slice))) {
          // Being writable only means that the attempt is over; SO_ERROR tells how. It overwrites
          // the preset time-out, with 0 when the connection was made.
          socklen_t size = sizeof error;
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
          break;
        }
      }
    }
  }
  if (error != 0) {
    ::close(fd);
    // ECANCELED is set by the loop above and has no case in ConnectFailureOfError, so it is told
    // apart here. ConnectToAny stops at kCancelled instead of trying the next address.
    failure = error == ECANCELED ? ConnectFailure::kCancelled : ConnectFailureOfError(error);
    return -1;
  }
  return fd;
}

}  // namespace

// An address family this computer lacks counts as no route. With an IPv6 address failing so and an
// IPv4 address refusing, MoreTellingFailure ranks 3 against 4 and the refusal is reported.
ConnectFailure ConnectFailureOfError(int error) {
  switch (error) {
    case ECONNREFUSED:
      return ConnectFailure::kRefused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
      return ConnectFailure::kUnreachable;
    case ETIMEDOUT:
      return ConnectFailure::kTimedOut;
    default:
      return ConnectFailure::kOther;
  }
}

TcpConnection ConnectTcp(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds timeout,
                         const std::function<bool()>& cancelled) {
  // One deadline covers the look-up and all the addresses: with 5 s given and 1 s spent looking
  // up, 4 s remain for connecting.
  const Clock::time_point deadline = Clock::now() + timeout;
  auto waited = net_detail::LookUpWithin<net_detail::LookupResult>(
      [host, port] { return net_detail::LookUp(host, port); }, deadline, cancelled);
  if (!waited.result)
    return {.socket = nullptr, .failure = waited.failure};
  // EAI_SYSTEM means that a system call failed during the look-up, which says nothing about
  // whether the name exists.
  if (waited.result->error != 0)
    return {.socket = nullptr,
            .failure = waited.result->error == EAI_SYSTEM ? ConnectFailure::kOther
                                                          : ConnectFailure::kUnknownHost};
  return net_detail::ConnectToAny(
      waited.result->addresses.get(), deadline,
      [&](const addrinfo& address, ConnectFailure& failure) -> std::unique_ptr<TcpSocket> {
        const auto fd = ConnectOne(address, deadline, cancelled, failure);
        if (fd < 0)
          return nullptr;
        return std::make_unique<PosixTcpSocket>(fd);
      });
}

}  // namespace journex
