// What is done with an opened port, written once for every adapter: open,
// purge, the transfer, close; and no transfer at all when opening fails.
#include "link/opened_port.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "link/crc8.hpp"
#include "links.hpp"

namespace journex {
namespace {

using test::ScriptedLink;

// A scripted link with stale bytes waiting when it is opened, and the
// panel's bytes arriving only after a purge. Its log outlives it.
class PurgedLine final : public ScriptedLink {
 public:
  // The reference is kept, so the string given as log_kept must outlive this link.
  PurgedLine(Script stale, Script after_purge, std::string& log_kept)
      : ScriptedLink(std::move(stale)), after_purge_(std::move(after_purge)), log_kept_(log_kept) {}
  // The base's log is still whole while this body runs. It is copied here and nowhere else, so the
  // kept string tells nothing until the port has been destroyed.
  ~PurgedLine() override { log_kept_ = log; }
  void Purge() override {
    // The base purge must come first: it drops the stale bytes, and would drop the new ones too if
    // they were fed before it.
    ScriptedLink::Purge();
    for (const std::optional<std::uint8_t>& byte : after_purge_)
      Feed(byte.value_or(0));
    // Emptied so that a second purge finds nothing more to feed.
    after_purge_.clear();
  }

 private:
  Script after_purge_;
  std::string& log_kept_;
};

// Hands out a PurgedLine as the opened port; its log is here once the
// port is gone.
struct ScriptedOpener {
  // The settings of each open call in order, so its size is also the number of opens.
  std::vector<PortSettings> asked;
  ScriptedLink::Script stale;
  ScriptedLink::Script after_purge;
  std::string log;

  // The returned opener holds a pointer to this object and must not outlive it. The scripts are
  // copied into each port, so a second open would start from the same bytes, and its log would
  // replace the first one's.
  PortOpener opener() {
    return [this](const PortSettings& settings) {
      asked.push_back(settings);
      return PortOpening{.port = std::make_unique<PurgedLine>(stale, after_purge, log),
                         .cause = PortOpenCause::kNone};
    };
  }
};

// Builds a first packet that passes its check. The event count goes into bytes 4 and 5, high byte
// first: 300 would give 0x01, 0x2C, and 40 gives 0x00, 0x28.
ScriptedLink::Script GoodFirstPacket(unsigned event_count) {
  Packet packet{};
  packet[0] = kFirstStartByte;
  packet[1] = kSecondStartByte;
  packet[4] = static_cast<std::uint8_t>(event_count >> 8);
  packet[5] = static_cast<std::uint8_t>(event_count);
  packet[6] = 0x5A;  // the first payload byte
  // Computed last, since it covers each byte before it; a byte changed after this would make the
  // packet bad.
  packet[kPacketSize - 1] = Crc8(std::span(packet).first(kPacketSize - 1));
  ScriptedLink::Script script;
  test::AppendPacket(script, packet);
  test::AppendEchoes(script, 0);
  return script;
}

TEST(ReceiveJournalThrough, OpensPurgesTransfersAndClosesInThatOrder) {
  ScriptedOpener open;
  // The start of an old packet would spoil the first packet of this
  // transfer if it were not purged.
  open.stale = {kFirstStartByte, kSecondStartByte, 0x00, 0x00};
  open.after_purge = GoodFirstPacket(0);  // no events: five packets wanted, one arrives
  JournalImage image{};
  unsigned last_percent = 0;
  const TransferResult result = ReceiveJournalThrough(
      open.opener(), {.device = "/dev/ttyUSB3", .baud = 4800}, image,
      {.cancelled = {}, .progress = [&](int percent) { last_percent = percent; }});
  // Stops the test here if nothing was opened, as the next lines index the first entry.
  ASSERT_EQ(open.asked.size(), 1u);
  EXPECT_EQ(open.asked[0].device, "/dev/ttyUSB3");
  EXPECT_EQ(open.asked[0].baud, 4800);
  EXPECT_EQ(result.outcome, TransferOutcome::kIncomplete);
  EXPECT_EQ(result.packets, 1u);
  EXPECT_EQ(result.port_cause, PortOpenCause::kNone);
  // Byte 6 of the packet lands at byte 2 of the image, so an incomplete transfer still hands over
  // what did arrive.
  EXPECT_EQ(image[2], 0x5A);
  // One packet of the five wanted: 1 * 100 / 5 = 20.
  EXPECT_EQ(last_percent, 20);
  // The purge comes before the first receive, the close after the last.
  const std::string& log = open.log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), 'P');
  EXPECT_EQ(log.back(), 'C');
  // The search starts past the opening P, and the next P or C it meets must be the last character.
  // "PRRC" gives 3, which is its size less one; a second purge or an early close would give a
  // smaller index.
  EXPECT_EQ(log.find_first_of("PC", 1), log.size() - 1);
}

// The stale bytes are a whole, valid packet, so a purge that came too late or not at all would
// show as one packet received. Nothing is scripted to arrive after the purge.
TEST(ReceiveJournalThrough, BytesWaitingBeforeThePurgeNeverReachTheTransfer) {
  ScriptedOpener open;
  open.stale = GoodFirstPacket(40);
  JournalImage image{};
  // Both callbacks are left empty here, which the transfer has to accept.
  const TransferResult result = ReceiveJournalThrough(open.opener(), {}, image, {});
  EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
  EXPECT_EQ(result.packets, 0u);
  // One purge, then receives that find nothing until the first hunt's budget is spent, then the
  // close.
  EXPECT_EQ(open.log, "P" + std::string(kFirstHuntBudget, 'R') + "C");
}

TEST(ReceiveJournalThrough, APortThatCannotBeOpenedEndsWithNoAnswerNamingItAndTheCause) {
  const PortOpenCause causes[] = {PortOpenCause::kNoSuchDevice, PortOpenCause::kNoPermission,
                                  PortOpenCause::kBusy, PortOpenCause::kOther};
  // The letters outside ASCII make the UTF-8 and Windows-1251 forms differ, so the check of
  // result.port below fails if the name is passed on unconverted.
  const std::string device = "/dev/ttyUSB0-пульт";  // UTF-8, as the user typed it
  for (const PortOpenCause cause : causes) {
    SCOPED_TRACE(static_cast<int>(cause));
    unsigned opens = 0;
    unsigned checks = 0;
    const PortOpener refuse = [&](const PortSettings&) {
      ++opens;
      return PortOpening{.port = nullptr, .cause = cause};
    };
    JournalImage image{};
    // A fill that is not zero tells an image left alone from one that was cleared.
    image.fill(0xEE);
    const TransferResult result =
        ReceiveJournalThrough(refuse, {.device = device, .baud = 1200}, image,
                              {.cancelled =
                                   [&] {
                                     ++checks;
                                     return false;
                                   },
                               .progress = {}});
    EXPECT_EQ(opens, 1u);
    // The cancel callback was never asked, so the transfer itself did not start.
    EXPECT_EQ(checks, 0u);
    EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(result.packets, 0u);
    EXPECT_EQ(result.port_cause, cause);
    EXPECT_EQ(result.port, ToCp1251(device));
    EXPECT_EQ(image[0], 0xEE);
  }
}

// The result must not carry kNone here: PortNotOpenedText gives no text without a cause, and the
// user would see the same message as for a silent panel.
TEST(ReceiveJournalThrough, AnOpenerThatGivesNeitherPortNorCauseCountsAsAnOtherFailure) {
  JournalImage image{};
  const TransferResult result = ReceiveJournalThrough(
      [](const PortSettings&) { return PortOpening{}; }, {.device = "x"}, image, {});
  EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
  EXPECT_EQ(result.port_cause, PortOpenCause::kOther);
}

TEST(ReadJournalThrough, OpensUsesAndClosesThePortOnTheAdaptersThread) {
  ScriptedOpener open;
  std::thread::id runner_thread;
  std::thread::id opener_thread;
  // Points into the ScriptedOpener above; the adapter's opener wraps it to note which thread it is
  // called on.
  const PortOpener inner = open.opener();
  const PortAdapter adapter{.open =
                                [&](const PortSettings& settings) {
                                  opener_thread = std::this_thread::get_id();
                                  return inner(settings);
                                },
                            .run_on_transfer_thread =
                                [&](const std::function<void()>& work) {
                                  std::thread thread([&] {
                                    runner_thread = std::this_thread::get_id();
                                    work();
                                  });
                                  // Joined before returning, so the thread ids and the log can be
                                  // read below without a lock.
                                  thread.join();
                                }};
  JournalImage image{};
  const TransferResult result = ReadJournalThrough(adapter, {.device = "com 3"}, image, {});
  EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
  // A default id belongs to no thread, so this shows that the runner was used at all.
  EXPECT_NE(runner_thread, std::thread::id());
  EXPECT_NE(runner_thread, std::this_thread::get_id());
  EXPECT_EQ(opener_thread, runner_thread);
  // The log is filled by the port's destructor, so text in it means the port was gone before the
  // call returned.
  ASSERT_FALSE(open.log.empty());
  EXPECT_EQ(open.log.back(), 'C');
}

}  // namespace
}  // namespace journex
