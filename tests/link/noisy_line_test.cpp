// Many transfers through each serial port adapter from the simulated panel
// on a noisy line (a socat pair of pseudo-terminals, bytes dropped,
// repeated, changed and added both ways): each ends with an outcome the
// protocol allows, stores only whole packets with a correct CRC, ends
// within its budget, and a clean transfer on the same line after faulty
// ones gets the journal exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "journal_generator.hpp"
#include "link/opened_port.hpp"
#include "port_adapters.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"
#include "support/transfer_audit.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One transfer from the port as the transfer thread runs it, recorded.
struct Transfer {
  TransferResult result;
  JournalImage image;
  std::string audit;
};

Transfer ReceiveOverThePort(const PortAdapter& adapter, const std::string& device) {
  Transfer t;
  t.image.fill(0xEE);
  adapter.run_on_transfer_thread([&] {
    PortOpening opening = adapter.open({.device = device, .baud = 115200});
    if (!opening.port) {
      t.audit = "the port did not open";
      return;
    }
    OpenedPort& port = *opening.port;
    port.Purge();
    const Clock::time_point start = Clock::now();
    test::RecordingLink link(port, [start] { return Clock::now() - start; });
    t.result = ReceiveJournal(link, t.image);
    port.Close();
    // A receive waits 110 ms; a loaded machine may add a little to each.
    t.audit = test::AuditTransfer(link, t.result, t.image, 0xEE, std::chrono::milliseconds(150));
  });
  return t;
}

class NoisyLine : public testing::TestWithParam<test::NamedAdapter> {};

TEST_P(NoisyLine, SeededTransfersThroughTheSerialAdapter) {
  test::TempDir dir;
  const std::string panel_end = (dir / "panel").string();
  const std::string pc_end = (dir / "pc").string();
  test::Process socat(
      {"socat", "pty,raw,echo=0,link=" + panel_end, "pty,raw,echo=0,link=" + pc_end},
      dir / "socat.txt");
  ASSERT_TRUE(test::WaitFor([&] { return fs::exists(panel_end) && fs::exists(pc_end); }));

  const char* rates[] = {"0.002", "0.005", "0.008"};
  int complete = 0;
  for (unsigned run = 0; run < 12; ++run) {
    const bool clean = run % 4 == 3;  // after three faulty transfers
    const unsigned seed = run + 1;
    const unsigned events = 8 + 13 * run % 50;
    // On a noisy line the panel resends after 150 ms without its
    // acknowledgement and keeps trying for 30 s: long enough for any of
    // these lines. On a clean line it waits 2 s, so that an acknowledgement
    // late on a loaded machine does not bring a second copy of the packet,
    // which the receiver would take as the next one.
    std::vector<std::string> args = {O340_SIM, "--device", panel_end, "--baud", "115200"};
    args.insert(args.end(), {"--events", std::to_string(events), "--seed", std::to_string(seed)});
    args.insert(args.end(), {"--start-delay-ms", "400", "--resend-ms", clean ? "2000" : "150"});
    args.insert(args.end(), {"--give-up-s", "30", "--linger-ms", "0"});
    if (!clean)
      args.insert(args.end(),
                  {"--line-faults", rates[run % 3], "--fault-seed", std::to_string(seed)});
    const std::string what = (clean ? "clean run " : "noisy run ") + std::to_string(run);
    test::Process sim(args, dir / ("sim" + std::to_string(run) + ".txt"));
    const Transfer t = ReceiveOverThePort(GetParam().adapter, pc_end);
    EXPECT_EQ(t.audit, "") << what;
    EXPECT_NE(t.result.outcome, TransferOutcome::kCancelled) << what;
    if (clean) {
      const JournalImage sent = o340::GenerateJournalImage({.events = events, .seed = seed});
      EXPECT_EQ(t.result.outcome, TransferOutcome::kComplete) << what;
      EXPECT_EQ(t.result.event_count, events) << what;
      EXPECT_TRUE(
          std::equal(sent.begin(), sent.begin() + t.result.packets * kPayloadSize, t.image.begin()))
          << what;
    }
    // The panel sends again until it hears the acknowledgement it waits
    // for, and the receiver takes every copy with a correct CRC: a noisy
    // transfer gets its packets, unless a damaged first packet passed its
    // CRC with another event count (one in 256 damaged packets).
    complete += t.result.outcome == TransferOutcome::kComplete ? 1 : 0;
  }
  EXPECT_GE(complete, 10);
}

INSTANTIATE_TEST_SUITE_P(Ports, NoisyLine, testing::ValuesIn(test::SerialPortAdapters()),
                         [](const testing::TestParamInfo<test::NamedAdapter>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace journex
