// What every transfer must make of its line, whatever the line did: it
// stores only packets that arrived whole with a correct CRC, each at its
// place, acknowledges each once with its index, writes no image byte beyond
// the packets it accepted, and ends within its receive budget after the
// last byte that arrived. A link wrapper records the line for the audit.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/image.hpp"
#include "link/byte_link.hpp"
#include "link/crc8.hpp"
#include "link/transfer.hpp"

namespace journex::test {

// Passes everything through to the link it wraps and records it: each
// receive (-1 for a time-out) with the time it returned, and where each
// acknowledgement began.
class RecordingLink : public ByteLink {
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  RecordingLink(ByteLink& inner, Clock clock) : inner_(inner), clock_(std::move(clock)) {}

  std::optional<std::uint8_t> ReceiveByte() override {
    const std::optional<std::uint8_t> byte = inner_.ReceiveByte();
    received.push_back(byte ? *byte : -1);
    if (byte)
      last_byte_at = clock_();
    return byte;
  }
  void SendByte(std::uint8_t byte) override {
    // The first byte of every acknowledgement closes the packet before it:
    // the receives just made.
    if (sent.size() % kAckSize == 0)
      packet_ends.push_back(received.size());
    sent.push_back(byte);
    inner_.SendByte(byte);
  }
  std::chrono::nanoseconds Now() const { return clock_(); }

  std::vector<int> received;
  std::vector<std::uint8_t> sent;
  std::vector<std::size_t> packet_ends;
  std::chrono::nanoseconds last_byte_at{};

 private:
  ByteLink& inner_;
  Clock clock_;
};

// The checks that did not hold, one a line; empty when all held. `image`
// was filled with `untouched` before the transfer. `timeout` is what one
// receive waits at most: the transfer must end within its hunt budget and
// one more packet's receives after the last byte that arrived.
inline std::string AuditTransfer(const RecordingLink& link, const TransferResult& result,
                                 const JournalImage& image, std::uint8_t untouched,
                                 std::chrono::nanoseconds timeout, bool cancelled = false) {
  std::string failures;
  auto expect = [&failures](bool holds, const std::string& what) {
    if (!holds)
      failures += what + "\n";
  };
  const unsigned k = result.packets;
  expect(k <= kMaxPayloads && k <= PacketsToStore(result.event_count),
         "more packets than asked for: " + std::to_string(k));
  switch (result.outcome) {
    case TransferOutcome::kComplete:
      expect(k == PacketsToStore(result.event_count), "complete without every packet");
      break;
    case TransferOutcome::kIncomplete:
      expect(k > 0, "incomplete without a packet");
      break;
    case TransferOutcome::kNoAnswer:
      expect(k == 0, "no answer after a packet");
      break;
    case TransferOutcome::kCancelled:
      expect(cancelled, "cancelled without a request");
      break;
  }
  expect(link.packet_ends.size() == k,
         "acknowledgements begun: " + std::to_string(link.packet_ends.size()) +
             " for packets: " + std::to_string(k));
  expect(cancelled ? link.sent.size() <= k * kAckSize : link.sent.size() == k * kAckSize,
         "acknowledgement bytes sent: " + std::to_string(link.sent.size()));
  for (unsigned i = 0; i < k && i < link.packet_ends.size(); ++i) {
    const std::string which = "packet " + std::to_string(i) + ": ";
    const Acknowledgement ack = BuildAcknowledgement(i);
    for (std::size_t b = 0; b < kAckSize && i * kAckSize + b < link.sent.size(); ++b)
      expect(link.sent[i * kAckSize + b] == ack[b],
             which + "acknowledgement byte " + std::to_string(b));
    const std::size_t end = link.packet_ends[i];
    if (end < kPacketSize) {
      expect(false, which + "acknowledged before a whole packet arrived");
      continue;
    }
    Packet packet{};
    bool whole = true;
    for (std::size_t b = 0; b < kPacketSize; ++b) {
      const int value = link.received[end - kPacketSize + b];
      whole = whole && value >= 0;
      packet[b] = static_cast<std::uint8_t>(value);
    }
    expect(whole, which + "stored with a byte that never arrived");
    expect(packet[0] == kFirstStartByte && packet[1] == kSecondStartByte,
           which + "stored without its start bytes");
    expect(Crc8(std::span(packet).first(kPacketSize - 1)) == packet[kPacketSize - 1],
           which + "stored with a wrong CRC");
    expect(std::equal(packet.begin() + kPacketPayloadOffset, packet.end() - 1,
                      image.begin() + static_cast<std::ptrdiff_t>(i * kPayloadSize)),
           which + "payload not at its place");
    if (i == 0)
      expect(result.event_count == packet[4] * 256u + packet[5],
             "event count not from the first packet");
  }
  expect(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(k * kPayloadSize), image.end(),
                     [untouched](std::uint8_t b) { return b == untouched; }),
         "image bytes written beyond the accepted packets");
  if (!cancelled && result.outcome != TransferOutcome::kComplete) {
    const unsigned budget = k == 0 ? kFirstHuntBudget : kHuntBudget;
    const auto limit = timeout * (budget + kPacketSize + kAckSize);
    expect(link.Now() - link.last_byte_at <= limit,
           "ended " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  link.Now() - link.last_byte_at)
                                  .count()) +
               " ms after the last byte, beyond the budget");
  }
  return failures;
}

}  // namespace journex::test
