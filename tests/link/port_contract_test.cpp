// The contract of every serial port the transfer runs over, checked on
// each implementation that works here: the scripted link of the transfer
// tests, the serial port adapters (POSIX, Qt) on a pseudo-terminal, which
// has no modem lines, and the network port over raw TCP and over Telnet
// to a server on 127.0.0.1 that answers none of its requests.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/opened_port.hpp"
#include "links.hpp"
#include "port_adapters.hpp"
#include "pseudo_terminal.hpp"
#include "tcp_far_end.hpp"

namespace journex {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Bytes that a line not made raw would change or swallow: CR and LF,
// XON and XOFF, interrupt, end of file and erase characters, bytes with
// the top bit set, zero.
const Bytes kAwkwardBytes = {0x55, 0x7F, 0x00, 0xFF, 0x0D, 0x0A, 0x11, 0x13,
                             0x03, 0x04, 0x1A, 0x15, 0x80, 0xAA, 0x7F, 0x0D};

// An opened port, and the far end of its line that the test plays.
class Line {
 public:
  virtual ~Line() = default;
  virtual OpenedPort* port() = 0;  // none when it could not be opened
  // Bytes from the far end, waiting at the port when this returns.
  virtual bool Write(const Bytes& bytes) = 0;
  // What has arrived at the far end, up to `count` bytes.
  virtual Bytes Read(std::size_t count) = 0;
};

class ScriptedLine final : public Line {
 public:
  OpenedPort* port() override { return &link_; }
  bool Write(const Bytes& bytes) override {
    for (const std::uint8_t byte : bytes)
      link_.Feed(byte);
    return true;
  }
  Bytes Read(std::size_t count) override {
    const std::size_t n = std::min(count, link_.sent.size() - taken_);
    const Bytes bytes(link_.sent.begin() + taken_, link_.sent.begin() + taken_ + n);
    taken_ += n;
    return bytes;
  }

 private:
  test::ScriptedLink link_;
  std::size_t taken_ = 0;
};

class DeviceLine final : public Line {
 public:
  explicit DeviceLine(const PortOpener& open)
      : opening_(open({.device = terminal_.path(), .baud = 4800})) {}
  OpenedPort* port() override { return opening_.port.get(); }
  bool Write(const Bytes& bytes) override {
    for (const std::uint8_t byte : bytes)
      if (!terminal_.Write(byte))
        return false;
    return terminal_.WaitUntilWaiting(static_cast<int>(bytes.size()));
  }
  Bytes Read(std::size_t count) override {
    Bytes bytes;
    while (bytes.size() < count) {
      const std::optional<std::uint8_t> byte = terminal_.Read(bytes.empty() ? 2000ms : 300ms);
      if (!byte)
        break;
      bytes.push_back(*byte);
    }
    return bytes;
  }

 private:
  test::PseudoTerminal terminal_;  // outlives the port
  PortOpening opening_;
};

class NetworkLine final : public Line {
 public:
  NetworkLine(const PortOpener& open, const std::string& scheme)
      : far_end_(scheme == "rfc2217"),
        opening_(open({.device = far_end_.Address(scheme), .baud = 4800})) {
    if (opening_.port && !far_end_.Accept())
      opening_.port.reset();
  }
  OpenedPort* port() override { return opening_.port.get(); }
  bool Write(const Bytes& bytes) override { return far_end_.Write(bytes); }
  Bytes Read(std::size_t count) override { return far_end_.Read(count); }

 private:
  test::TcpFarEnd far_end_;  // outlives the port
  PortOpening opening_;
};

struct Implementation {
  std::string name;
  // What a receive with nothing waiting waits: the scripted link keeps no
  // time at all.
  std::chrono::milliseconds timeout;
  TransferThreadRunner run_on_transfer_thread;
  std::function<std::unique_ptr<Line>()> make_line;
};

void PrintTo(const Implementation& implementation, std::ostream* out) {
  *out << implementation.name;
}

std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {
      {.name = "scripted_link",
       .timeout = 0ms,
       .run_on_transfer_thread = [](const std::function<void()>& work) { work(); },
       .make_line = [] { return std::make_unique<ScriptedLine>(); }},
  };
  for (const test::NamedAdapter& named : test::SerialPortAdapters())
    all.push_back(
        {.name = named.name,
         .timeout = 110ms,
         .run_on_transfer_thread = named.adapter.run_on_transfer_thread,
         .make_line = [open = named.adapter.open] { return std::make_unique<DeviceLine>(open); }});
  for (const test::NetworkAdapter& named : test::NetworkPortAdapters())
    all.push_back({.name = named.name,
                   .timeout = 110ms,
                   .run_on_transfer_thread = named.adapter.run_on_transfer_thread,
                   .make_line = [open = named.adapter.open, scheme = named.scheme] {
                     return std::make_unique<NetworkLine>(open, scheme);
                   }});
  return all;
}

class LinkContract : public testing::TestWithParam<Implementation> {
 protected:
  // Runs `body` on the implementation's own thread, with a new line.
  void OnLine(const std::function<void(Line&, OpenedPort&)>& body) {
    GetParam().run_on_transfer_thread([&] {
      const std::unique_ptr<Line> line = GetParam().make_line();
      ASSERT_NE(line->port(), nullptr) << "the port did not open";
      body(*line, *line->port());
    });
  }
  std::chrono::milliseconds timeout() const { return GetParam().timeout; }
};

TEST_P(LinkContract, BytesFromTheFarEndArriveUnchangedAndInOrder) {
  OnLine([&](Line& line, OpenedPort& port) {
    ASSERT_TRUE(line.Write(kAwkwardBytes));
    Bytes received;
    for (std::size_t i = 0; i < kAwkwardBytes.size(); ++i)
      if (const std::optional<std::uint8_t> byte = port.ReceiveByte())
        received.push_back(*byte);
    EXPECT_EQ(received, kAwkwardBytes);
    EXPECT_EQ(port.ReceiveByte(), std::nullopt);
  });
}

TEST_P(LinkContract, BytesSentArriveUnchangedAndInOrder) {
  OnLine([&](Line& line, OpenedPort& port) {
    for (const std::uint8_t byte : kAwkwardBytes)
      port.SendByte(byte);
    EXPECT_EQ(line.Read(kAwkwardBytes.size() + 1), kAwkwardBytes);
  });
}

TEST_P(LinkContract, AReceiveWithNothingWaitingGivesNoByteAfterItsTimeOut) {
  OnLine([&](Line&, OpenedPort& port) {
    for (int i = 0; i < 3; ++i) {
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(port.ReceiveByte(), std::nullopt);
      const auto waited = Clock::now() - start;
      // About the time-out, and not much later: a loaded machine may add
      // a little.
      EXPECT_GE(waited, timeout() * 9 / 10);
      EXPECT_LT(waited, timeout() + 400ms);
    }
  });
}

TEST_P(LinkContract, PurgeDropsWaitingBytesAndTheLineGoesOn) {
  OnLine([&](Line& line, OpenedPort& port) {
    ASSERT_TRUE(line.Write({0x55, 0x7F, 0x01}));
    port.Purge();
    EXPECT_EQ(port.ReceiveByte(), std::nullopt);
    ASSERT_TRUE(line.Write({0x42}));
    EXPECT_EQ(port.ReceiveByte(), 0x42);
    port.SendByte(0x24);
    EXPECT_EQ(line.Read(1), Bytes{0x24});
  });
}

TEST_P(LinkContract, AClosedPortTakesNothingSendsNothingAndNeverWaits) {
  OnLine([&](Line& line, OpenedPort& port) {
    ASSERT_TRUE(line.Write({0x42}));
    port.Close();
    for (int i = 0; i < 2; ++i) {
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(port.ReceiveByte(), std::nullopt);
      port.SendByte(0x24);
      port.Purge();
      EXPECT_LT(Clock::now() - start, 100ms);  // less than any receive time-out
      port.Close();                            // again: nothing happens
    }
    EXPECT_EQ(line.Read(1), Bytes{});
  });
}

std::string ImplementationName(const testing::TestParamInfo<Implementation>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ports, LinkContract, testing::ValuesIn(Implementations()),
                         ImplementationName);

// Opening a device, for the adapters that open one.
class PortOpeningContract : public testing::TestWithParam<test::NamedAdapter> {
 protected:
  const PortAdapter& adapter() const { return GetParam().adapter; }
};

TEST_P(PortOpeningContract, APortThatCannotBeOpenedEndsWithNoAnswerAtOnceAndSaysWhy) {
  test::PseudoTerminal held_line;
  PortOpening holder;  // another user of the line, as another program would be
  adapter().run_on_transfer_thread([&] { holder = adapter().open({.device = held_line.path()}); });
  ASSERT_NE(holder.port, nullptr);

  const std::pair<std::string, PortOpenCause> cases[] = {
      {"/nonexistent/ttyS0", PortOpenCause::kNoSuchDevice},
      {"/dev/null", PortOpenCause::kOther},
      {held_line.path(), PortOpenCause::kBusy},
  };
  for (const auto& [device, cause] : cases) {
    SCOPED_TRACE(device);
    JournalImage image{};
    unsigned checks = 0;
    const TransferResult result =
        ReadJournalThrough(adapter(), {.device = device, .baud = 1200}, image,
                           {.cancelled =
                                [&] {
                                  ++checks;
                                  return false;
                                },
                            .progress = {}});
    EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(result.packets, 0u);
    EXPECT_EQ(checks, 0u);  // the protocol never ran, so no budget was waited out
    EXPECT_EQ(result.port_cause, cause);
    EXPECT_EQ(result.port, device);
  }
  adapter().run_on_transfer_thread([&] { holder.port.reset(); });
}

TEST_P(PortOpeningContract, AClosedPortIsFreeForTheNextUser) {
  test::PseudoTerminal line;
  for (int user = 0; user < 3; ++user) {
    adapter().run_on_transfer_thread([&] {
      PortOpening opening = adapter().open({.device = line.path(), .baud = 4800});
      ASSERT_NE(opening.port, nullptr)
          << "user " << user << ": " << static_cast<int>(opening.cause);
      ASSERT_TRUE(line.Write(0x30 + user));
      EXPECT_EQ(opening.port->ReceiveByte(), 0x30 + user);
      if (user % 2 == 0)
        opening.port->Close();  // otherwise closed as it goes
    });
  }
}

TEST_P(PortOpeningContract, TheLineSettlesForAtLeast300MillisecondsAfterOpening) {
  test::PseudoTerminal line;
  adapter().run_on_transfer_thread([&] {
    const Clock::time_point start = Clock::now();
    const PortOpening opening = adapter().open({.device = line.path(), .baud = 1200});
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_NE(opening.port, nullptr);
  });
}

TEST_P(PortOpeningContract, ALineWhoseFarEndIsGoneGivesNoByteAndNeverWaits) {
  test::PseudoTerminal line;
  adapter().run_on_transfer_thread([&] {
    const PortOpening opening = adapter().open({.device = line.path(), .baud = 4800});
    ASSERT_NE(opening.port, nullptr);
    line.HangUp();
    for (int i = 0; i < 3; ++i) {
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(opening.port->ReceiveByte(), std::nullopt);
      opening.port->SendByte(0x24);
      // Less than a receive time-out: a transfer's budget runs out at once.
      EXPECT_LT(Clock::now() - start, 100ms);
    }
  });
}

std::string AdapterName(const testing::TestParamInfo<test::NamedAdapter>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ports, PortOpeningContract, testing::ValuesIn(test::SerialPortAdapters()),
                         AdapterName);

}  // namespace
}  // namespace journex
