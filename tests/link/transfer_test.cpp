// The transfer over in-process lines: packet counts, budgets, dropped
// packets, acknowledgements, time-outs and cancellation.
#include "link/transfer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "journal_generator.hpp"
#include "links.hpp"
#include "support/test_support.hpp"
#include "support/transfer_audit.hpp"

namespace journex {
namespace {

using test::PanelLink;
using test::ScriptedLink;

struct Outcome {
  TransferResult result;
  std::vector<int> progress;
};

Outcome Receive(ByteLink& link, JournalImage& image, std::function<bool()> cancelled = {}) {
  Outcome run;
  run.result = ReceiveJournal(link, image,
                              {.cancelled = std::move(cancelled),
                               .progress = [&run](int p) { run.progress.push_back(p); }});
  return run;
}

bool SamePrefix(const JournalImage& a, const JournalImage& b, std::size_t bytes) {
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(bytes), b.begin());
}

JournalImage ImageWithCount(unsigned count) {
  return test::ImageBuilder().Count(count).Get();
}

struct CountCase {
  unsigned events;
  unsigned packets;  // accepted at the end
  unsigned wanted;   // the N the progress is counted against
};

TEST(ReceiveJournal, AcceptsThePacketsTheEventCountAsksFor) {
  const CountCase cases[] = {
      {0, 5, 5},        {300, 42, 42},   {959, 124, 124},
      {960, 124, 124},  {967, 124, 124},  // the 124 rule where floor(b/8) + 5 gives 125
      {968, 125, 125},                    // asks for 126: the image holds 125 payloads
      {5000, 125, 125},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE("event count " + std::to_string(c.events));
    const JournalImage sent =
        c.events <= kMaxSlots ? o340::GenerateJournalImage({.events = c.events, .seed = c.events})
                              : ImageWithCount(c.events);
    PanelLink link(sent, {});
    // Guard bytes right behind the image catch a payload stored beyond it.
    struct {
      JournalImage image;
      std::array<std::uint8_t, 256> guard;
    } received;
    received.image.fill(0xEE);
    received.guard.fill(0xEE);
    const Outcome run = Receive(link, received.image);

    EXPECT_EQ(run.result.outcome, TransferOutcome::kComplete);
    EXPECT_EQ(run.result.packets, c.packets);
    EXPECT_EQ(run.result.event_count, c.events);
    EXPECT_TRUE(SamePrefix(received.image, sent, kPayloadSize * c.packets));
    EXPECT_TRUE(std::all_of(received.guard.begin(), received.guard.end(),
                            [](std::uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(link.panel.PacketsAcknowledged(), c.packets);
    // After every packet but the last: floor(k * 100 / N).
    ASSERT_EQ(run.progress.size(), c.packets - 1);
    for (unsigned k = 1; k < c.packets; ++k)
      EXPECT_EQ(run.progress[k - 1], static_cast<int>(k * 100 / c.wanted)) << "k " << k;
  }
  EXPECT_EQ(PacketsToAccept(300), 42u);
  EXPECT_EQ(PacketsToAccept(960), 124u);
  EXPECT_EQ(PacketsToAccept(968), 126u);
}

TEST(ReceiveJournal, ProgressAfterTheFirstOf42PacketsIs2) {
  PanelLink link(ImageWithCount(300), {});
  JournalImage image{};
  const Outcome run = Receive(link, image);
  ASSERT_FALSE(run.progress.empty());
  EXPECT_EQ(run.progress.front(), 2);
  EXPECT_EQ(run.progress.back(), 97);  // after packet 41 of 42
}

TEST(ReceiveJournal, BadFirstPacketIsDroppedAndTheGoodCopyGivesTheEventCount) {
  // A copy of packet 0 claiming 500 events, with a wrong CRC, reaches the
  // PC before the panel's good packet 0, which says 0 events: 5 packets.
  Packet bad = o340::PanelSession::BuildPacket(ImageWithCount(500), 0);
  bad[132] ^= 0x01;
  const JournalImage sent = ImageWithCount(0);
  PanelLink link(sent, {}, std::vector<std::uint8_t>(bad.begin(), bad.end()));
  JournalImage image{};
  const Outcome run = Receive(link, image);

  EXPECT_EQ(run.result.outcome, TransferOutcome::kComplete);
  EXPECT_EQ(run.result.event_count, 0u);
  EXPECT_EQ(run.result.packets, 5u);
  std::vector<std::uint8_t> acks;
  for (unsigned k = 0; k < 5; ++k) {
    const Acknowledgement ack = BuildAcknowledgement(k);
    acks.insert(acks.end(), ack.begin(), ack.end());
  }
  EXPECT_EQ(link.sent, acks);  // one acknowledgement with index 0, none for the bad copy
}

TEST(ReceiveJournal, PanelFaultsAreRecoveredFrom) {
  const JournalImage sent =
      o340::GenerateJournalImage({.events = 100, .ring_start = 40, .seed = 3});
  o340::PanelOptions options;
  options.faults.noise_bytes = 500;
  options.faults.bad_crc_packet = 2;
  options.faults.bad_second_start_packet = 5;
  options.faults.seed = 8;
  PanelLink link(sent, options);
  JournalImage image{};
  const Outcome run = Receive(link, image);
  EXPECT_EQ(run.result.outcome, TransferOutcome::kComplete);
  EXPECT_EQ(run.result.packets, 17u);
  EXPECT_TRUE(SamePrefix(image, sent, 17 * kPayloadSize));
  EXPECT_EQ(link.panel.PacketsSent(), 19u);  // packets 2 and 5 went twice
}

// Many transfers over a noisy line (bytes dropped, repeated, changed and
// added, both ways, at rates from 1 in 500 to 1 in 25): each ends with an
// outcome the protocol allows, stores only whole packets with a correct
// CRC, and ends within its budget once the panel falls silent.
TEST(ReceiveJournal, NoisyLinesNeverStoreABadPacket) {
  const double rates[] = {0.002, 0.005, 0.01, 0.04};
  const unsigned kinds[] = {o340::kAllLineFaults, o340::kDropByte, o340::kRepeatByte,
                            o340::kFlipBit, o340::kInsertByte};
  int complete = 0, runs = 0;
  unsigned faults = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    const unsigned events = 8 + seed % 90;  // 6 to 16 packets
    const JournalImage sent = o340::GenerateJournalImage({.events = events, .seed = seed});
    o340::PanelOptions options;
    options.give_up_after = std::chrono::seconds(10);
    options.faults.seed = seed;
    options.faults.line_fault_rate = rates[seed % 4];
    options.faults.line_fault_kinds = kinds[seed % 5];
    PanelLink panel(sent, options);
    test::RecordingLink link(panel, [&panel] { return panel.Now(); });
    JournalImage image;
    image.fill(0xEE);
    const TransferResult result = ReceiveJournal(link, image);
    ++runs;
    faults += panel.panel.LineFaults();
    complete += result.outcome == TransferOutcome::kComplete ? 1 : 0;
    EXPECT_EQ(test::AuditTransfer(link, result, image, 0xEE, std::chrono::milliseconds(110)), "")
        << "seed " << seed << ", rate " << options.faults.line_fault_rate << ", "
        << panel.panel.LineFaults() << " line faults";
  }
  // The noise is real, and most transfers get through it.
  EXPECT_GT(faults, 2u * runs);
  EXPECT_GT(complete, runs * 3 / 4);
}

TEST(ReceiveJournal, SilenceAfterThreePacketsIsIncomplete) {
  const JournalImage sent = o340::GenerateJournalImage({.events = 300, .seed = 4});
  o340::PanelOptions options;
  options.faults.silent_after = 3;
  PanelLink link(sent, options);
  JournalImage image;
  image.fill(0xEE);
  const Outcome run = Receive(link, image);
  EXPECT_EQ(run.result.outcome, TransferOutcome::kIncomplete);
  EXPECT_EQ(run.result.packets, 3u);
  EXPECT_EQ(run.result.event_count, 300u);
  EXPECT_TRUE(SamePrefix(image, sent, 384));
  EXPECT_TRUE(
      std::all_of(image.begin() + 384, image.end(), [](std::uint8_t b) { return b == 0xEE; }));
  // The last hunt spent its 300 receives on silence.
  EXPECT_EQ(link.log.substr(link.log.size() - 302), "SR" + std::string(300, 'R'));
}

TEST(ReceiveJournal, EachAcknowledgementByteIsFollowedByOneReceive) {
  PanelLink link(ImageWithCount(0), {});
  JournalImage image{};
  Receive(link, image);
  ASSERT_GE(link.sent.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(link.sent.begin(), link.sent.begin() + 6),
            (std::vector<std::uint8_t>{0xAA, 0xFD, 0x0F, 0x00, 0x00, 0x3D}));
  // Packet 0 is 133 receives, then six send-receive pairs, then packet 1.
  EXPECT_EQ(link.log.substr(0, 133 + 12 + 1), std::string(133, 'R') + "SRSRSRSRSRSR" + "R");
}

// Scripts for the hunt's budgets. Noise never holds the start byte.
constexpr std::uint8_t kNoise = 0x33;

Packet PacketZero() {
  return o340::PanelSession::BuildPacket(ImageWithCount(300), 0);
}

struct BudgetCase {
  const char* name;
  ScriptedLink::Script script;
  TransferOutcome outcome;
  unsigned packets;
  unsigned receives;  // 0: not checked
};

ScriptedLink::Script Noise(std::size_t n) {
  return ScriptedLink::Script(n, kNoise);
}
ScriptedLink::Script operator+(ScriptedLink::Script a, const ScriptedLink::Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
ScriptedLink::Script Bytes(std::initializer_list<std::uint8_t> bytes) {
  return ScriptedLink::Script(bytes.begin(), bytes.end());
}
ScriptedLink::Script Good(const Packet& packet, unsigned index) {
  ScriptedLink::Script s;
  test::AppendPacket(s, packet);
  test::AppendEchoes(s, index);
  return s;
}
ScriptedLink::Script Bad(Packet packet) {
  packet[132] ^= 0x01;
  return ScriptedLink::Script(packet.begin(), packet.end());
}
ScriptedLink::Script After0x55(const Packet& packet) {  // bytes 1 to 132
  return ScriptedLink::Script(packet.begin() + 1, packet.end());
}

TEST(ReceiveJournal, HuntBudgets) {
  const Packet p = PacketZero();
  const BudgetCase cases[] = {
      {"silence: 800 receives, no answer", {}, TransferOutcome::kNoAnswer, 0, 800},
      {"start byte as the 799th byte", Noise(798) + Good(p, 0), TransferOutcome::kIncomplete, 1, 0},
      {"start byte as the 800th byte", Noise(799) + Bytes({0x55}) + After0x55(p),
       TransferOutcome::kNoAnswer, 0, 800},
      {"a wrong second start byte is not counted", Noise(797) + Bytes({0x55, 0x7E}) + Good(p, 0),
       TransferOutcome::kIncomplete, 1, 0},
      // Had the time-out repeated the byte before it, it would start a packet.
      {"a time-out is never a start byte",
       Bytes({0x55, 0x55}) + ScriptedLink::Script{std::nullopt} + After0x55(p),
       TransferOutcome::kNoAnswer, 0, 0},
      {"start byte as the 299th byte after a packet", Good(p, 0) + Noise(298) + Good(p, 1),
       TransferOutcome::kIncomplete, 2, 0},
      {"start byte as the 300th byte after a packet", Good(p, 0) + Noise(299) + Good(p, 1),
       TransferOutcome::kIncomplete, 1, 0},
      {"a dropped packet resets the budget too",
       Good(p, 0) + Noise(298) + Bad(p) + Noise(298) + Good(p, 1), TransferOutcome::kIncomplete, 2,
       0},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink link(c.script);
    JournalImage image{};
    const Outcome run = Receive(link, image);
    EXPECT_EQ(run.result.outcome, c.outcome);
    EXPECT_EQ(run.result.packets, c.packets);
    if (c.receives != 0) {
      EXPECT_EQ(link.receives, c.receives);
    }
  }
}

TEST(ReceiveJournal, AMissingBodyByteDropsThePacket) {
  // Byte 60 of packet 0 is 0: had the time-out been read as 0, the CRC
  // would match.
  const Packet p = PacketZero();
  ASSERT_EQ(p[60], 0);
  ScriptedLink::Script script(p.begin(), p.end());
  script[60] = std::nullopt;
  ScriptedLink link(script);
  JournalImage image{};
  const Outcome run = Receive(link, image);
  EXPECT_EQ(run.result.outcome, TransferOutcome::kNoAnswer);
  EXPECT_TRUE(link.sent.empty());
}

TEST(ReceiveJournal, CancellationEndsTheTransferAtTheNextCheck) {
  struct Case {
    unsigned at_check;  // the check that finds the request
    std::size_t sent;   // acknowledgement bytes sent by then
    unsigned packets;
    std::size_t progress_reports;
  };
  // Packet 0 passes two checks (first and second start byte; none in the
  // body), then one after each acknowledgement byte.
  const Case cases[] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 1, 1, 0},
                        {5, 3, 1, 0}, {8, 6, 1, 0}, {10, 6, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("check " + std::to_string(c.at_check));
    PanelLink link(ImageWithCount(300), {});
    JournalImage image{};
    unsigned checks = 0;
    const Outcome run = Receive(link, image, [&] { return ++checks >= c.at_check; });
    EXPECT_EQ(run.result.outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(checks, c.at_check);
    EXPECT_EQ(link.sent.size(), c.sent);
    EXPECT_EQ(run.result.packets, c.packets);
    EXPECT_EQ(run.progress.size(), c.progress_reports);
    EXPECT_EQ(link.log.back(), 'R');  // nothing sent or received after the check
  }
}

}  // namespace
}  // namespace journex
