/*
 * Opens a serial port reached over TCP and serves it as single bytes, raw or wrapped in Telnet.
 * OpenNetworkPort parses the address, connects, and lets SetUp decide whether the port can be
 * used. After that, received data goes from the socket through Take, and the codec if Telnet is
 * used, into a queue that ReceiveByte empties. Waiting for input is done in Await and sending in
 * SendAll; both keep to a deadline and stop when the connection ends or the transfer is cancelled.
 */
#include "link/net/net_port.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "link/net/net_address.hpp"
#include "link/net/tcp_socket.hpp"
#include "link/net/telnet_com_port.hpp"

namespace journex {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kByteTimeout{110};  // 100 ms per byte + 10 ms
// The shortest time SetUp takes to report success, also on a raw connection.
constexpr milliseconds kSettleTime{300};

// Takes kCancelled to kOther like the other unlisted values, so OpenNetworkPort sorts out a
// cancelled connection before calling it.
PortOpenCause CauseOfConnectFailure(ConnectFailure failure) {
  switch (failure) {
    case ConnectFailure::kUnknownHost:
      return PortOpenCause::kUnknownHost;
    case ConnectFailure::kRefused:
      return PortOpenCause::kRefused;
    case ConnectFailure::kUnreachable:
      return PortOpenCause::kUnreachable;
    case ConnectFailure::kTimedOut:
      return PortOpenCause::kTimedOut;
    default:
      return PortOpenCause::kOther;
  }
}

// Owns the socket, which must not be null. Two states end its work: a closed socket, after Close
// or a cancel, and gone_, set when receiving or sending fails. There is no lock, so calls must not
// overlap.
class NetworkPort final : public OpenedPort {
 public:
  NetworkPort(std::unique_ptr<TcpSocket> socket, NetworkProtocol protocol, int baud,
              std::function<bool()> cancelled)
      : socket_(std::move(socket)),
        telnet_(protocol == NetworkProtocol::kTelnetComPort),
        codec_(baud),
        cancelled_(std::move(cancelled)) {}
  ~NetworkPort() override { Close(); }
  NetworkPort(const NetworkPort&) = delete;
  NetworkPort& operator=(const NetworkPort&) = delete;

  // Opening's own steps: the greeting, and the line settling while the
  // server answers. The cause when the port is not to be used.
  PortOpenCause SetUp(int baud, const NetworkPortTimes& times) {
    if (telnet_)
      SendAll(codec_.Greeting(), Clock::now() + kByteTimeout);
    // Both deadlines are fixed before the loop, so repeated rounds cannot prolong the opening: it
    // ends at the latest about 300 ms plus times.speed_confirmation from here.
    const Clock::time_point settled = Clock::now() + kSettleTime;
    const Clock::time_point confirmation_deadline = settled + times.speed_confirmation;
    for (;;) {
      const Clock::time_point now = Clock::now();
      // Tested before gone_, as a cancel closes the socket and must not be reported as the server
      // hanging up.
      if (Cancelled())
        return PortOpenCause::kOther;
      if (gone_)
        return PortOpenCause::kClosedAtOnce;
      if (telnet_) {
        if (codec_.ComPortOption() == TelnetComPortCodec::Agreement::kRefused)
          return PortOpenCause::kSpeedRefused;
        // Only a reported speed that differs is a refusal. A server that reports none in time is
        // accepted, and so is one that has not answered the option once the line has settled.
        if (const auto reported = codec_.ReportedBaud();
            reported && *reported != static_cast<std::uint32_t>(baud))
          return PortOpenCause::kSpeedRefused;
      }
      // Once settled, the server is waited for only while it has taken the
      // option and not yet said which speed it set.
      const bool awaiting_speed = telnet_ &&
                                  codec_.ComPortOption() == TelnetComPortCodec::Agreement::kAgreed &&
                                  !codec_.ReportedBaud();
      if (now >= settled && (!awaiting_speed || now >= confirmation_deadline))
        return PortOpenCause::kNone;
      // The first wait runs its full time whatever arrives, while the second ends as soon as a
      // speed is reported. Both feed the codec, whose state the next round tests.
      if (now < settled)
        Await(settled, [] { return false; });
      else
        Await(confirmation_deadline, [this] { return codec_.ReportedBaud().has_value(); });
    }
  }

  void Purge() override {
    if (!socket_->IsOpen())
      return;
    // The count is read before the request goes out, so that a confirmation arriving early still
    // shows as a change. Without one, the wait ends after times_purge_ and the purge goes on.
    if (telnet_ && !gone_ && codec_.ComPortOption() == TelnetComPortCodec::Agreement::kAgreed) {
      // What the server sent before it purged its line is dropped with it.
      const unsigned confirmed = codec_.PurgesConfirmed();
      SendAll(codec_.PurgeRequest(), Clock::now() + kByteTimeout);
      const Clock::time_point deadline = Clock::now() + times_purge_;
      Await(deadline, [&] { return codec_.PurgesConfirmed() != confirmed; });
    }
    // What is still in the socket passes through Take before the queue is cleared, so Telnet
    // commands among the data reach the codec and are not lost with it.
    Take();
    data_.clear();
  }

  void Close() override {
    socket_->Close();
    data_.clear();
  }

  std::optional<std::uint8_t> ReceiveByte() override {
    if (!socket_->IsOpen())
      return std::nullopt;
    // gone_ is not tested here: bytes queued before the connection ended are still handed out
    // while the socket is open. Await does not tell why it returned, hence the second test of the
    // queue.
    if (data_.empty())
      Await(Clock::now() + kByteTimeout, [this] { return !data_.empty(); });
    if (data_.empty())
      return std::nullopt;
    const std::uint8_t byte = data_.front();
    data_.pop_front();
    return byte;
  }

  void SendByte(std::uint8_t byte) override {
    if (!socket_->IsOpen() || gone_)
      return;
    TelnetComPortCodec::Bytes bytes;
    // A Telnet stream has to escape the data byte 0xFF, so one line byte may become several on the
    // wire.
    if (telnet_)
      codec_.Encode(byte, bytes);
    else
      bytes.push_back(byte);
    SendAll(bytes, Clock::now() + kByteTimeout);
  }

  void SetPurgeWait(milliseconds wait) { times_purge_ = wait; }

 private:
  // An empty function means the transfer cannot be cancelled. Closing the socket here also ends
  // the loops in Take, Await and SendAll, which test IsOpen.
  bool Cancelled() {
    if (cancelled_ && cancelled_()) {
      Close();  // the connection ends at once
      return true;
    }
    return false;
  }

  // Takes in whatever has arrived, without waiting.
  void Take() {
    std::uint8_t buffer[4096];
    while (!gone_ && socket_->IsOpen()) {
      // A negative result means the connection has ended, and 0 that nothing more is waiting; the
      // loop reads until one of them.
      const long got = socket_->Receive(buffer, sizeof buffer);
      if (got < 0) {
        gone_ = true;
        return;
      }
      if (got == 0)
        return;
      if (telnet_) {
        TelnetComPortCodec::Bytes replies;
        codec_.Receive(buffer, static_cast<std::size_t>(got), data_, replies);
        // The codec's answers are sent from within receiving. SendAll never calls Take, so the two
        // cannot recurse.
        if (!replies.empty())
          SendAll(replies, Clock::now() + kByteTimeout);
      } else {
        data_.insert(data_.end(), buffer, buffer + got);
      }
    }
  }

  // Waits until `done` holds or `deadline` has passed, the connection has
  // ended or the transfer is cancelled, taking in what arrives.
  template <typename Done>
  void Await(Clock::time_point deadline, Done done) {
    // Taking in first lets data that is already there satisfy `done` without a wait, even when the
    // deadline has passed.
    Take();
    while (!done() && !gone_ && socket_->IsOpen()) {
      if (Cancelled())
        return;
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero())
        return;
      // Rounding up matters: 0.4 ms left would otherwise become a wait of 0 ms and the loop would
      // spin until the deadline. Without a cancel function there is nothing to check in between,
      // so the whole time is waited at once.
      const auto slice = std::chrono::ceil<milliseconds>(
          std::min<Clock::duration>(left, cancelled_ ? kCancelCheckInterval : left));
      if (socket_->WaitReadable(slice))
        Take();
    }
  }

  // Tries to send at least once, even with the deadline passed, and goes on from `sent` after a
  // partial send. Bytes left at the deadline are dropped without a report to the caller.
  void SendAll(const TelnetComPortCodec::Bytes& bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size() && socket_->IsOpen() && !gone_) {
      const long put = socket_->Send(bytes.data() + sent, bytes.size() - sent);
      if (put < 0) {
        gone_ = true;
        return;
      }
      sent += static_cast<std::size_t>(put);
      if (sent == bytes.size())
        return;
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero() || Cancelled())
        return;
      socket_->WaitWritable(std::chrono::ceil<milliseconds>(
          std::min<Clock::duration>(left, kCancelCheckInterval)));
    }
  }

  std::unique_ptr<TcpSocket> socket_;
  bool telnet_;
  TelnetComPortCodec codec_;
  std::function<bool()> cancelled_;
  std::deque<std::uint8_t> data_;  // line data received and not yet taken
  bool gone_ = false;              // the connection has ended
  milliseconds times_purge_{500};
};

}  // namespace

// A null port with cause kNone means the transfer was cancelled, so callers have to test the port
// and not the cause alone.
PortOpening OpenNetworkPort(const PortSettings& settings, const NetworkPortTimes& times) {
  auto failed = [](PortOpenCause cause) { return PortOpening{.port = nullptr, .cause = cause}; };
  const std::optional<NetworkAddress> address = ParseNetworkAddress(settings.device);
  if (!address)
    return failed(PortOpenCause::kBadAddress);
  TcpConnection connection =
      ConnectTcp(address->host, address->port, times.connect, settings.cancelled);
  // Given up because the transfer was cancelled: no cause to tell.
  if (!connection.socket)
    return failed(connection.failure == ConnectFailure::kCancelled
                      ? PortOpenCause::kNone
                      : CauseOfConnectFailure(connection.failure));
  auto port = std::make_unique<NetworkPort>(std::move(connection.socket), address->protocol,
                                            settings.baud, settings.cancelled);
  port->SetPurgeWait(times.purge_confirmation);
  const PortOpenCause cause = port->SetUp(settings.baud, times);
  // SetUp reports a cancel as kOther, which is turned into kNone here. On failure `port` is
  // destroyed on return, and its destructor closes the connection.
  if (cause != PortOpenCause::kNone)
    return failed(settings.cancelled && settings.cancelled() ? PortOpenCause::kNone : cause);
  return {.port = std::move(port), .cause = PortOpenCause::kNone};
}

PortOpener WithNetworkPorts(PortOpener device_opener) {
  return [device_opener = std::move(device_opener)](const PortSettings& settings) {
    return IsNetworkAddress(settings.device) ? OpenNetworkPort(settings)
                                             : device_opener(settings);
  };
}

}  // namespace journex
