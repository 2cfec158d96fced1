// The network port against servers on 127.0.0.1 that the tests play: why
// a port cannot be opened, the Telnet server's answers to the settings,
// a connection lost during a transfer, and cancelling. The same port
// against ser2net is in network_end_to_end_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/net/net_port.hpp"
#include "link/net/telnet_com_port.hpp"
#include "link/opened_port.hpp"
#include "link/posix/posix_port.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"
#include "tcp_far_end.hpp"

namespace journex {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = test::TcpFarEnd::Bytes;
namespace tn = telnet;

// Whether this machine has IPv6's loopback address.
bool HasIpv6Loopback() {
  const int s = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 where{};
  where.sin6_family = AF_INET6;
  where.sin6_addr = in6addr_loopback;
  const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
  if (s >= 0)
    ::close(s);
  return bound;
}

// Device paths are no business of these tests.
PortOpening NoDevice(const PortSettings&) {
  ADD_FAILURE() << "a network address went to the device opener";
  return {};
}

struct Read {
  TransferResult result;
  unsigned checks = 0;  // the transfer's cancellation checks: its protocol ran
  Clock::duration took{};
};

Read ReadThrough(const PortOpener& open, const std::string& address, int baud = 1200,
                 const std::function<bool()>& cancelled = {}) {
  Read read;
  JournalImage image{};
  const Clock::time_point start = Clock::now();
  RunOnPosixTransferThread([&] {
    // Opening asks a cancellation of its own, so that only the protocol's
    // checks are counted.
    const PortSettings settings{.device = address,
                                .baud = baud,
                                .cancelled = [&] { return cancelled && cancelled(); }};
    read.result = ReceiveJournalThrough(open, settings, image,
                                        {.cancelled =
                                             [&] {
                                               ++read.checks;
                                               return cancelled && cancelled();
                                             },
                                         .progress = {}});
  });
  read.took = Clock::now() - start;
  return read;
}

// A Telnet server that takes the COM port option and answers the speed
// with `answer` (none: it never answers).
void ServeTelnet(test::TcpFarEnd& server, std::optional<std::uint32_t> answer,
                 bool refuse_option = false) {
  if (!server.Accept())
    return;
  server.WriteRaw({tn::kIac, refuse_option ? tn::kDont : tn::kDo, tn::kComPortOption});
  if (refuse_option || !answer)
    return;
  // Up to the speed request: IAC SB 44 1 b3 b2 b1 b0 IAC SE.
  Bytes seen;
  const Bytes request = {tn::kIac, tn::kSb, tn::kComPortOption, tn::kSetBaudRate};
  while (seen.size() < 4096) {
    const Bytes more = server.ReadAllRaw(300ms);
    if (more.empty())
      return;
    seen.insert(seen.end(), more.begin(), more.end());
    if (std::search(seen.begin(), seen.end(), request.begin(), request.end()) != seen.end())
      break;
  }
  const std::uint32_t b = *answer;
  server.WriteRaw({tn::kIac, tn::kSb, tn::kComPortOption, tn::kServerReply + tn::kSetBaudRate,
                   static_cast<std::uint8_t>(b >> 24), static_cast<std::uint8_t>(b >> 16),
                   static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b), tn::kIac,
                   tn::kSe});
}

TEST(NetworkPortOpening, AConnectionThatCannotBeMadeEndsWithNoAnswerAtOnceAndSaysWhy) {
  const PortOpener open = WithNetworkPorts(NoDevice);
  // Accepts and closes at once, as a server does whose port another
  // client holds.
  test::TcpFarEnd closing;
  std::thread closer([&] {
    if (closing.Accept())
      closing.Close();
  });
  // Sets 9600 baud whatever is asked.
  test::TcpFarEnd wrong_speed(true);
  std::thread wrong([&] { ServeTelnet(wrong_speed, 9600); });
  // Does not take the COM port option at all.
  test::TcpFarEnd plain_telnet(true);
  std::thread plain([&] { ServeTelnet(plain_telnet, std::nullopt, true); });

  std::vector<std::pair<std::string, PortOpenCause>> cases = {
      {"socket://127.0.0.1:" + std::to_string(test::FreeLocalPort()), PortOpenCause::kRefused},
      {"rfc2217://no-such-host.invalid:4001", PortOpenCause::kUnknownHost},
      {"socket://127.0.0.1", PortOpenCause::kBadAddress},
      {"socket://[::1:4001", PortOpenCause::kBadAddress},
      {"socket://127.0.0.1:70000", PortOpenCause::kBadAddress},
      {closing.Address("socket"), PortOpenCause::kClosedAtOnce},
      {wrong_speed.Address("rfc2217"), PortOpenCause::kSpeedRefused},
      {plain_telnet.Address("rfc2217"), PortOpenCause::kSpeedRefused},
  };
  if (HasIpv6Loopback())
    cases.push_back(
        {"rfc2217://[::1]:" + std::to_string(test::FreeLocalPort()), PortOpenCause::kRefused});
  for (const auto& [address, cause] : cases) {
    SCOPED_TRACE(address);
    const Read read = ReadThrough(open, address);
    EXPECT_EQ(read.result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(read.result.packets, 0u);
    EXPECT_EQ(read.checks, 0u);  // the transfer never began
    EXPECT_EQ(read.result.port_cause, cause);
    EXPECT_EQ(read.result.port, address);
    EXPECT_LT(read.took, 2s);
  }
  closer.join();
  wrong.join();
  plain.join();
}

TEST(NetworkPortOpening, AHostThatNeverAnswersTimesOutAndConnectingCanBeCancelled) {
  // A listener whose queue is full: the next connection is never answered.
  test::TcpFarEnd full(false, 0);
  const PortOpening first = OpenNetworkPort({.device = full.Address("socket")});
  ASSERT_NE(first.port, nullptr);
  const PortOpener quick = [](const PortSettings& settings) {
    return OpenNetworkPort(settings, {.connect = 1s});
  };

  const Read timed_out = ReadThrough(quick, full.Address("socket"));
  EXPECT_EQ(timed_out.result.outcome, TransferOutcome::kNoAnswer);
  EXPECT_EQ(timed_out.result.port_cause, PortOpenCause::kTimedOut);
  EXPECT_GE(timed_out.took, 1s);
  EXPECT_LT(timed_out.took, 1500ms);

  // Cancelled 200 ms into a connection that would take five seconds.
  const Clock::time_point start = Clock::now();
  const Read cancelled =
      ReadThrough(WithNetworkPorts(NoDevice), full.Address("rfc2217"), 1200,
                  [&] { return Clock::now() - start > 200ms; });
  EXPECT_EQ(cancelled.result.outcome, TransferOutcome::kCancelled);
  EXPECT_LT(cancelled.took, 400ms);
}

TEST(NetworkPortOpening, SettingsTheServerLeavesUnconfirmedDoNotStopTheRead) {
  // Takes the option and never answers the speed, DTR or RTS.
  test::TcpFarEnd silent(true);
  std::thread serve([&] { ServeTelnet(silent, std::nullopt); });
  const Clock::time_point start = Clock::now();
  const PortOpening opening = OpenNetworkPort({.device = silent.Address("rfc2217"), .baud = 4800},
                                              {.speed_confirmation = 200ms});
  serve.join();
  ASSERT_NE(opening.port, nullptr) << static_cast<int>(opening.cause);
  // The line settled, then the speed was waited for as long as allowed.
  EXPECT_GE(Clock::now() - start, 500ms);
  // The server agreed to the option, so it was told the line's settings.
  const Bytes sent = silent.ReadAllRaw(200ms);
  TelnetComPortCodec codec(4800);
  const Bytes settings = codec.Settings();
  EXPECT_NE(std::search(sent.begin(), sent.end(), settings.begin(), settings.end()), sent.end());

  // A server that confirms the speed asked for lets the port open as soon
  // as the line has settled.
  test::TcpFarEnd confirming(true);
  std::thread confirm([&] { ServeTelnet(confirming, 1200); });
  const Clock::time_point again = Clock::now();
  const PortOpening confirmed = OpenNetworkPort({.device = confirming.Address("rfc2217")});
  confirm.join();
  ASSERT_NE(confirmed.port, nullptr);
  EXPECT_LT(Clock::now() - again, 500ms);
}

// What the serial adapters' opening contract asks of a device, asked of a
// connection: the line settles for 300 ms, a far end that has gone gives
// no byte and never waits, and the next user gets the line.
TEST(NetworkPortOpening, SettlesAndAFarEndThatHasGoneGivesNoByteAtOnce) {
  for (const char* scheme : {"socket", "rfc2217"}) {
    SCOPED_TRACE(scheme);
    test::TcpFarEnd far_end(std::string(scheme) == "rfc2217");
    for (int user = 0; user < 2; ++user) {
      const Clock::time_point start = Clock::now();
      const PortOpening opening = OpenNetworkPort({.device = far_end.Address(scheme)});
      EXPECT_GE(Clock::now() - start, 300ms);
      ASSERT_NE(opening.port, nullptr);
      ASSERT_TRUE(far_end.Accept());
      ASSERT_TRUE(far_end.Write({static_cast<std::uint8_t>(0x30 + user)}));
      EXPECT_EQ(opening.port->ReceiveByte(), 0x30 + user);
      far_end.Close();
      std::this_thread::sleep_for(20ms);
      for (int i = 0; i < 3; ++i) {
        const Clock::time_point receive = Clock::now();
        EXPECT_EQ(opening.port->ReceiveByte(), std::nullopt);
        opening.port->SendByte(0x24);
        EXPECT_LT(Clock::now() - receive, 20ms);
      }
    }
  }
}

TEST(NetworkPortTransfer, AConnectionLostDuringTheTransferEndsItIncompleteAtOnce) {
  test::TempDir dir;
  test::Process sim({O340_SIM, "--listen", "127.0.0.1:0", "--baud", "115200", "--events", "300",
                     "--hang-up-after", "3"},
                    dir / "sim.txt");
  std::string address;
  ASSERT_TRUE(test::WaitFor([&] {
    const std::string out = test::FileText(dir / "sim.txt");
    address = out.substr(0, out.find('\n'));
    return out.find('\n') != std::string::npos;
  }));
  const Read read = ReadThrough(WithNetworkPorts(NoDevice), "socket://" + address, 4800);
  EXPECT_EQ(read.result.outcome, TransferOutcome::kIncomplete);
  EXPECT_EQ(read.result.packets, 3u);
  EXPECT_EQ(read.result.port_cause, PortOpenCause::kNone);
  // Not after the 33 s of a silent line's budget.
  EXPECT_LT(read.took, 3s);
  EXPECT_EQ(sim.Wait(), 0);
}

TEST(NetworkPortTransfer, CancellingClosesTheConnectionAtOnce) {
  for (const char* scheme : {"socket", "rfc2217"}) {
    SCOPED_TRACE(scheme);
    test::TcpFarEnd panel(std::string(scheme) == "rfc2217");  // accepts and stays silent
    std::atomic<bool> cancel{false};
    Read read;
    std::thread reader(
        [&] { read = ReadThrough(WithNetworkPorts(NoDevice), panel.Address(scheme), 1200,
                                 [&] { return cancel.load(); }); });
    ASSERT_TRUE(panel.Accept());
    std::this_thread::sleep_for(600ms);  // into the hunt for the first packet
    cancel = true;
    const Clock::time_point cancelled_at = Clock::now();
    EXPECT_TRUE(panel.SeesClosed(1s));
    EXPECT_LT(Clock::now() - cancelled_at, 50ms);
    reader.join();
    EXPECT_EQ(read.result.outcome, TransferOutcome::kCancelled);
  }
}

}  // namespace
}  // namespace journex
