// The transfer protocol over an arbitrary byte stream from the line: it
// always ends, stores only packets that came with a correct CRC,
// acknowledges each one once with its index, and writes no image byte
// beyond the packets it accepted.
//
// Input: one byte that chooses a cancellation point (0: never), then the
// line. On the line 0xFF 0x00 is a literal 0xFF and 0xFF n (n > 0) is n
// receives that time out; after the input's end every receive times out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_input.hpp"
#include "journal/decoder.hpp"
#include "journal/error.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"
#include "link/byte_link.hpp"
#include "link/crc8.hpp"
#include "link/transfer.hpp"

using namespace journex;

namespace {

constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kUntouched = 0xA5;

class FuzzLink : public ByteLink {
 public:
  explicit FuzzLink(std::string_view line) : line_(line) {}

  std::optional<std::uint8_t> ReceiveByte() override {
    std::optional<std::uint8_t> byte = Next();
    received_.push_back(byte ? *byte : -1);
    return byte;
  }
  void SendByte(std::uint8_t byte) override {
    // The first byte of every acknowledgement closes the packet before it:
    // the 133 receives just made.
    if (sent_.size() % kAckSize == 0)
      packet_ends_.push_back(received_.size());
    sent_.push_back(byte);
  }

  const std::vector<int>& Received() const { return received_; }
  const std::vector<std::uint8_t>& Sent() const { return sent_; }
  const std::vector<std::size_t>& PacketEnds() const { return packet_ends_; }

 private:
  std::optional<std::uint8_t> Next() {
    if (timeouts_ > 0) {
      --timeouts_;
      return std::nullopt;
    }
    if (line_.empty())
      return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(line_.front());
    line_.remove_prefix(1);
    if (byte != kEscape)
      return byte;
    const auto count = line_.empty() ? 0 : static_cast<std::uint8_t>(line_.front());
    if (!line_.empty())
      line_.remove_prefix(1);
    if (count == 0)
      return kEscape;
    timeouts_ = count - 1u;
    return std::nullopt;
  }

  std::string_view line_;
  unsigned timeouts_ = 0;
  std::vector<int> received_;
  std::vector<std::uint8_t> sent_;
  std::vector<std::size_t> packet_ends_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const unsigned cancel_at = input.Byte() * 16u;
  FuzzLink link(input.Rest());
  JournalImage image;
  image.fill(kUntouched);
  unsigned checks = 0;
  int last_progress = -1;
  const TransferResult result =
      ReceiveJournal(link, image,
                     {.cancelled = [&] { return cancel_at != 0 && ++checks >= cancel_at; },
                      .progress =
                          [&](int percent) {
                            fuzz::Require(percent >= 0 && percent < 100 && percent >= last_progress,
                                          "progress rises below 100");
                            last_progress = percent;
                          }});

  const unsigned k = result.packets;
  fuzz::Require(k <= kMaxPayloads, "no more payloads than the image holds");
  fuzz::Require(k <= PacketsToStore(result.event_count), "no more packets than asked for");
  switch (result.outcome) {
    case TransferOutcome::kComplete:
      fuzz::Require(k == PacketsToStore(result.event_count), "complete means every packet");
      break;
    case TransferOutcome::kIncomplete:
      fuzz::Require(k > 0, "incomplete after at least one packet");
      break;
    case TransferOutcome::kNoAnswer:
      fuzz::Require(k == 0, "no answer means no packet");
      break;
    case TransferOutcome::kCancelled:
      fuzz::Require(cancel_at != 0, "cancelled only when asked");
      break;
  }

  // Every accepted packet: its acknowledgement, and a correct packet just
  // before it whose payload is in the image at its place.
  const std::vector<std::uint8_t>& sent = link.Sent();
  fuzz::Require(link.PacketEnds().size() == k, "one acknowledgement per packet");
  fuzz::Require(result.outcome == TransferOutcome::kCancelled ? sent.size() <= k * kAckSize
                                                              : sent.size() == k * kAckSize,
                "six acknowledgement bytes per packet");
  for (unsigned i = 0; i < k; ++i) {
    const Acknowledgement ack = BuildAcknowledgement(i);
    for (std::size_t b = 0; b < kAckSize && i * kAckSize + b < sent.size(); ++b)
      fuzz::Require(sent[i * kAckSize + b] == ack[b], "acknowledgement bytes");
    const std::size_t end = link.PacketEnds()[i];
    fuzz::Require(end >= kPacketSize, "a whole packet before the acknowledgement");
    Packet packet;
    for (std::size_t b = 0; b < kPacketSize; ++b) {
      const int value = link.Received()[end - kPacketSize + b];
      fuzz::Require(value >= 0, "no time-out inside an accepted packet");
      packet[b] = static_cast<std::uint8_t>(value);
    }
    fuzz::Require(packet[0] == kFirstStartByte && packet[1] == kSecondStartByte, "start bytes");
    fuzz::Require(Crc8(std::span(packet).first(kPacketSize - 1)) == packet[kPacketSize - 1],
                  "stored packet has a correct CRC");
    fuzz::Require(std::equal(packet.begin() + kPacketPayloadOffset, packet.end() - 1,
                             image.begin() + static_cast<std::ptrdiff_t>(i * kPayloadSize)),
                  "payload stored at its place");
  }
  fuzz::Require(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(k * kPayloadSize),
                            image.end(), [](std::uint8_t b) { return b == kUntouched; }),
                "no image byte beyond the accepted packets");
  if (k > 0) {
    const Packet first = [&] {
      Packet p;
      const std::size_t end = link.PacketEnds()[0];
      for (std::size_t b = 0; b < kPacketSize; ++b)
        p[b] = static_cast<std::uint8_t>(link.Received()[end - kPacketSize + b]);
      return p;
    }();
    fuzz::Require(result.event_count == first[4] * 256u + first[5],
                  "event count from the first accepted packet");
  }

  // The program decodes what a complete or incomplete transfer gathered.
  if (result.outcome == TransferOutcome::kComplete ||
      result.outcome == TransferOutcome::kIncomplete) {
    JournalTable table = MakeStartupJournalTable();
    ClearJournalTable(table);
    try {
      DecodeJournal(image, table);
    } catch (const ErrorReport&) {
    }
  }
  return 0;
}
