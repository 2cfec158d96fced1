// The far end of a network port for the tests, on 127.0.0.1 at a port the
// system picks: a listening socket, the one connection it accepts, and the
// bytes that cross it. With `telnet`, it plays a Telnet server that answers
// nothing: the bytes it writes have 0xFF doubled, and what it reads has
// the client's commands taken out and 0xFF undoubled.
#pragma once

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace journex::test {

// A port on 127.0.0.1 free when this returns (nothing listens there).
inline std::uint16_t FreeLocalPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  if (::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &size) != 0)
    std::abort();
  ::close(s);
  return ntohs(where.sin_port);
}

class TcpFarEnd {
 public:
  using Bytes = std::vector<std::uint8_t>;

  explicit TcpFarEnd(bool telnet = false, int backlog = 4) : telnet_(telnet) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0)
      std::abort();
    port_ = ntohs(where.sin_port);
  }
  ~TcpFarEnd() {
    Close();
    ::close(listener_);
  }
  TcpFarEnd(const TcpFarEnd&) = delete;
  TcpFarEnd& operator=(const TcpFarEnd&) = delete;

  std::uint16_t port() const { return port_; }
  std::string Address(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }

  // Takes the connection waiting at the listener (at most `wait`).
  bool Accept(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    pollfd ready{.fd = listener_, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) != 1)
      return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int one = 1;
    ::setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return connection_ >= 0;
  }

  // Bytes towards the port; true once they have all reached the port's
  // system (nothing of them is left unacknowledged here).
  bool Write(const Bytes& bytes) {
    Bytes wire;
    for (const std::uint8_t byte : bytes) {
      wire.push_back(byte);
      if (telnet_ && byte == 0xFF)
        wire.push_back(0xFF);
    }
    return WriteRaw(wire);
  }
  bool WriteRaw(const Bytes& wire) {
    if (::send(connection_, wire.data(), wire.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(wire.size()))
      return false;
    for (int tries = 0; tries < 500; ++tries) {
      int unsent = 0;
      if (::ioctl(connection_, SIOCOUTQ, &unsent) == 0 && unsent == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Line bytes from the port, up to `count`, the first within `first`,
  // each further one within `next`.
  Bytes Read(std::size_t count, std::chrono::milliseconds first = std::chrono::seconds(2),
             std::chrono::milliseconds next = std::chrono::milliseconds(300)) {
    Bytes bytes;
    while (bytes.size() < count) {
      const std::optional<std::uint8_t> byte = ReadWire(bytes.empty() ? first : next);
      if (!byte)
        break;
      if (!telnet_) {
        bytes.push_back(*byte);
        continue;
      }
      if (*byte != 0xFF) {
        bytes.push_back(*byte);
        continue;
      }
      const std::optional<std::uint8_t> verb = ReadWire(next);
      if (!verb)
        break;
      if (*verb == 0xFF) {
        bytes.push_back(0xFF);
      } else if (*verb >= 0xFB && *verb <= 0xFE) {
        ReadWire(next);  // the option
      } else if (*verb == 0xFA) {
        // A subnegotiation, up to IAC SE.
        bool iac = false;
        for (;;) {
          const std::optional<std::uint8_t> b = ReadWire(next);
          if (!b || (iac && *b == 0xF0))
            break;
          iac = !iac && *b == 0xFF;
        }
      }
    }
    return bytes;
  }

  // The raw bytes that have arrived, within `wait` of each other.
  Bytes ReadAllRaw(std::chrono::milliseconds wait) {
    Bytes bytes;
    while (const std::optional<std::uint8_t> byte = ReadWire(wait))
      bytes.push_back(*byte);
    return bytes;
  }

  // Whether the port has ended the connection, waiting at most `wait`.
  bool SeesClosed(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      pollfd ready{.fd = connection_, .events = POLLIN, .revents = 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) != 1)
        return false;
      std::uint8_t buffer[256];
      const ssize_t got = ::recv(connection_, buffer, sizeof buffer, 0);
      if (got <= 0)
        return true;
    }
  }

  void Close() {
    if (connection_ >= 0)
      ::close(connection_);
    connection_ = -1;
  }

 private:
  std::optional<std::uint8_t> ReadWire(std::chrono::milliseconds wait) {
    pollfd ready{.fd = connection_, .events = POLLIN, .revents = 0};
    std::uint8_t byte = 0;
    if (::poll(&ready, 1, static_cast<int>(wait.count())) != 1 ||
        ::recv(connection_, &byte, 1, 0) != 1)
      return std::nullopt;
    return byte;
  }

  bool telnet_;
  int listener_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace journex::test
