// Reading through ser2net in front of o340-sim's pseudo-terminal, as a
// panel behind a serial device server is read: ser2net started by the
// test on 127.0.0.1 at ports it picks, with a raw accepter and a Telnet
// (RFC 2217) one. And journex-cli's reads that fail to connect.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "journal/decoder.hpp"
#include "link/net/net_port.hpp"
#include "link/posix/posix_port.hpp"
#include "link/transfer_texts.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"
#include "tcp_far_end.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Process;
using test::SimulatorOnPty;
using test::WaitFor;

std::string Text(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec) ? ReadFileBytes(file) : std::string();
}

bool Contains(const std::string& text, const std::string& cp1251) {
  return text.find(ToUtf8(cp1251)) != std::string::npos;
}

// Whether something listens on 127.0.0.1:`port` (from the kernel's table,
// without connecting: a connection would make ser2net open the line).
bool Listening(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A")
      return true;
  }
  return false;
}

// ser2net serving `device`: raw TCP at raw_port, Telnet with RFC 2217 at
// telnet_port, both on 127.0.0.1.
class Ser2net {
 public:
  Ser2net(const test::TempDir& dir, const std::string& device)
      : raw_port_(test::FreeLocalPort()), telnet_port_(test::FreeLocalPort()) {
    const fs::path config = dir / "ser2net.yaml";
    std::ofstream(config) << "connection: &raw\n"
                          << "  accepter: tcp,127.0.0.1," << raw_port_ << "\n"
                          << "  connector: serialdev," << device << ",9600n81,local\n"
                          << "connection: &telnet\n"
                          << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnet_port_ << "\n"
                          << "  connector: serialdev," << device << ",9600n81,local\n";
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"ser2net", "-n", "-u", "-c", config.string(), "-P",
                                 (dir / "ser2net.pid").string()},
        dir / "ser2net.txt");
    ready_ = WaitFor([this] { return Listening(raw_port_) && Listening(telnet_port_); });
  }
  bool ready() const { return ready_; }
  std::string Raw() const { return "socket://127.0.0.1:" + std::to_string(raw_port_); }
  std::string Telnet() const { return "rfc2217://127.0.0.1:" + std::to_string(telnet_port_); }
  std::string Address(const std::string& kind) const { return kind == "raw" ? Raw() : Telnet(); }

 private:
  std::uint16_t raw_port_;
  std::uint16_t telnet_port_;
  std::unique_ptr<Process> process_;
  bool ready_ = false;
};

// The journal file Save all writes for what the decoder makes of `image`
// (the first `bytes` of the file).
std::string ExpectedJournalFile(const fs::path& image_file, std::size_t bytes = kImageSize) {
  const std::string data = ReadFileBytes(image_file);
  JournalImage image{};
  std::copy_n(data.begin(), std::min(bytes, data.size()), image.begin());
  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  DecodeJournal(image, table);
  return test::JournalFileText(table);
}

struct CliRead {
  int status = -1;
  std::string output;  // its messages
  std::string journal;  // the file written, if any
};

CliRead ReadWithCli(const test::TempDir& dir, const std::string& name, const std::string& port,
                    const std::string& speed = "4800") {
  const fs::path out = dir / (name + ".mes");
  Process cli({JOURNEX_CLI, "read", "--port", port, "--speed", speed, "-o", out.string()},
              dir / (name + ".txt"));
  CliRead read;
  read.status = cli.Wait(60s);
  read.output = Text(dir / (name + ".txt"));
  read.journal = Text(out);
  return read;
}

// One panel on a pseudo-terminal, read through ser2net.
struct PanelBehindSer2net {
  PanelBehindSer2net(const test::TempDir& dir, std::vector<std::string> sim_args)
      : sim(test::StartSimulatorOnPty(O340_SIM, dir, std::move(sim_args))),
        server(sim.device.empty() ? nullptr : std::make_unique<Ser2net>(dir, sim.device)) {}
  bool ready() const { return server && server->ready(); }
  SimulatorOnPty sim;
  std::unique_ptr<Ser2net> server;
};

const std::vector<std::string> kFiveHundredEvents = {"--baud", "115200", "--events", "500",
                                                     "--ring-start", "77", "--seed", "5"};

TEST(ReadThroughSer2net, AJournalReadsByteForByteAsOverAPseudoTerminal) {
  std::string over_pty;
  {
    test::TempDir pty_dir;
    const SimulatorOnPty sim = test::StartSimulatorOnPty(O340_SIM, pty_dir, kFiveHundredEvents);
    ASSERT_FALSE(sim.device.empty());
    const CliRead read = ReadWithCli(pty_dir, "pty", sim.device);
    ASSERT_EQ(read.status, 0) << read.output;
    over_pty = read.journal;
    EXPECT_EQ(over_pty, ExpectedJournalFile(pty_dir / "sent.bin"));
  }
  for (const std::string kind : {"raw", "rfc2217"}) {
    SCOPED_TRACE(kind);
    test::TempDir kind_dir;
    PanelBehindSer2net panel(kind_dir, kFiveHundredEvents);
    ASSERT_TRUE(panel.ready()) << Text(kind_dir / "ser2net.txt");
    const CliRead read = ReadWithCli(kind_dir, kind, panel.server->Address(kind));
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_TRUE(Contains(read.output, CompleteMessage(500))) << read.output;
    EXPECT_EQ(read.journal, over_pty);
  }
}

TEST(ReadThroughSer2net, NoisyAndFaultyReadsEndAsOverACable) {
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    std::size_t image_bytes;  // what the decoder gets
    bool complete;
  };
  const Case cases[] = {
      {"noise, a bad CRC, a bad second start byte",
       {"--noise", "60", "--bad-crc", "2", "--bad-second-start", "4"},
       kImageSize,
       true},
      {"silence after 10 packets", {"--silent-after", "10", "--give-up-s", "3"}, 10 * kPayloadSize,
       false},
  };
  for (const Case& c : cases) {
    for (const std::string kind : {"raw", "rfc2217"}) {
      SCOPED_TRACE(std::string(c.name) + " through " + kind);
      test::TempDir dir;
      std::vector<std::string> args = {"--baud", "115200", "--events", "300", "--seed", "3",
                                       "--linger-ms", "300"};
      args.insert(args.end(), c.faults.begin(), c.faults.end());
      PanelBehindSer2net panel(dir, args);
      ASSERT_TRUE(panel.ready()) << Text(dir / "ser2net.txt");
      const auto start = std::chrono::steady_clock::now();
      const CliRead read = ReadWithCli(dir, "read", panel.server->Address(kind));
      const std::string& output = read.output;
      if (c.complete) {
        EXPECT_EQ(read.status, 0) << output;
        EXPECT_TRUE(Contains(output, CompleteStatus(300))) << output;
      } else {
        EXPECT_EQ(read.status, 1) << output;
        for (const std::string& text : {NoAnswerStatus(), NoTransferMessage(), IncompleteStatus()})
          EXPECT_TRUE(Contains(output, text)) << output;
        // The simulator's line closes once it gives up, and ser2net ends
        // the connection: the read ends then, not after 33 s of budget.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
      }
      EXPECT_EQ(read.journal, ExpectedJournalFile(dir / "sent.bin", c.image_bytes));
    }
  }
}

TEST(ReadThroughSer2net, TheSpeedAskedForReachesTheFarLineOverRfc2217) {
  test::TempDir dir;
  PanelBehindSer2net panel(dir, {"--silent", "--give-up-s", "60"});
  ASSERT_TRUE(panel.ready()) << Text(dir / "ser2net.txt");
  const int held = *panel.sim.held;  // the far pseudo-terminal, held by the test
  for (const auto& [baud, speed] : {std::pair{1200, B1200}, std::pair{4800, B4800}}) {
    SCOPED_TRACE(baud);
    RunOnPosixTransferThread([&] {
      const PortOpening opening = OpenNetworkPort({.device = panel.server->Telnet(), .baud = baud});
      ASSERT_NE(opening.port, nullptr) << static_cast<int>(opening.cause);
      termios line{};
      ASSERT_EQ(::tcgetattr(held, &line), 0);
      EXPECT_EQ(::cfgetospeed(&line), speed);
      EXPECT_EQ(::cfgetispeed(&line), speed);
      EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
      EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
      EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
    });
  }
  // A second client while the first holds the line: ser2net says so and
  // closes the connection. (ser2net lets the line go a little after the
  // last client has gone, and until then refuses the next one likewise.)
  RunOnPosixTransferThread([&] {
    PortOpening first;
    for (int tries = 0; tries < 20 && !first.port; ++tries) {
      first = OpenNetworkPort({.device = panel.server->Raw(), .baud = 1200});
      if (!first.port)
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(first.port, nullptr);
    for (const std::string& address : {panel.server->Raw(), panel.server->Telnet()}) {
      const PortOpening second = OpenNetworkPort({.device = address, .baud = 1200});
      EXPECT_EQ(second.port, nullptr) << address;
      EXPECT_EQ(second.cause, PortOpenCause::kClosedAtOnce) << address;
    }
  });
}

// The no-answer texts at once, then one more line naming the address and
// the cause; nothing written.
TEST(ReadThroughTheNetwork, AReadThatCannotConnectSaysWhyAndWritesNothing) {
  test::TempDir dir;
  test::TcpFarEnd closing;  // accepts and closes at once
  std::thread closer([&] {
    if (closing.Accept())
      closing.Close();
  });
  const std::pair<std::string, PortOpenCause> cases[] = {
      {"socket://127.0.0.1:" + std::to_string(test::FreeLocalPort()), PortOpenCause::kRefused},
      {"rfc2217://no-such-host.invalid:2217", PortOpenCause::kUnknownHost},
      {"socket://127.0.0.1", PortOpenCause::kBadAddress},
      {closing.Address("socket"), PortOpenCause::kClosedAtOnce},
  };
  int n = 0;
  for (const auto& [address, cause] : cases) {
    SCOPED_TRACE(address);
    const std::string name = "read" + std::to_string(++n);
    const CliRead read = ReadWithCli(dir, name, address);
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(Contains(read.output, NoAnswerStatus())) << read.output;
    EXPECT_TRUE(Contains(read.output, NoAnswerMessage(PortNotOpened(address, cause)) + "\n"))
        << read.output;
    EXPECT_FALSE(fs::exists(dir / (name + ".mes")));
    EXPECT_FALSE(fs::exists(dir / (name + ".doc")));
  }
  closer.join();
}

}  // namespace
}  // namespace journex
