#include "link/transfer.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "link/crc8.hpp"

namespace journex {
namespace {

// Thrown at a cancellation check; caught once in ReceiveJournal.
struct Cancelled {};

class Receiver {
 public:
  Receiver(ByteLink& link, JournalImage& image, const TransferControl& control)
      : link_(link), image_(image), control_(control) {}

  TransferResult Finish(TransferOutcome outcome) const {
    return {.outcome = outcome, .packets = accepted_, .event_count = event_count_};
  }

  TransferResult Run() {
    unsigned budget = kFirstHuntBudget;
    for (;;) {
      if (!Hunt(budget))
        return Finish(accepted_ == 0 ? TransferOutcome::kNoAnswer : TransferOutcome::kIncomplete);
      if (!SecondStartByte())
        continue;  // the hunt goes on with the bytes it has already counted
      const bool intact = ReceiveBody();
      if (accepted_ == 0)
        event_count_ = packet_[4] * 256u + packet_[5];
      if (intact && Crc8(std::span(packet_).first(kPacketSize - 1)) == packet_[kPacketSize - 1]) {
        Accept();
        const unsigned wanted = PacketsToStore(event_count_);
        if (accepted_ >= wanted)
          return Finish(TransferOutcome::kComplete);
        if (control_.progress)
          control_.progress(static_cast<int>(accepted_ * 100 / wanted));
      }
      // After an accepted or a dropped packet alike.
      counter_ = 0;
      budget = kHuntBudget;
    }
  }

 private:
  void CheckCancellation() {
    if (control_.cancelled && control_.cancelled())
      throw Cancelled{};
  }

  // Receives until a first start byte arrives or the budget is spent. A
  // time-out counts like a byte but is never a start byte. False when the
  // budget is spent, even if its last byte was a start byte.
  bool Hunt(unsigned budget) {
    packet_[0] = 0;
    packet_[1] = 0;
    while (packet_[0] != kFirstStartByte && counter_ < budget) {
      packet_[0] = link_.ReceiveByte().value_or(0);
      CheckCancellation();
      ++counter_;
    }
    return counter_ < budget;
  }

  bool SecondStartByte() {
    const std::optional<std::uint8_t> byte = link_.ReceiveByte();
    packet_[1] = byte.value_or(0);
    CheckCancellation();
    return byte == kSecondStartByte;
  }

  // Bytes 2 to 132, without cancellation checks. False when any of them
  // did not arrive: such a packet is dropped whatever its CRC says.
  bool ReceiveBody() {
    bool intact = true;
    for (std::size_t i = 2; i < kPacketSize; ++i) {
      const std::optional<std::uint8_t> byte = link_.ReceiveByte();
      intact = intact && byte.has_value();
      packet_[i] = byte.value_or(0);
    }
    return intact;
  }

  void Accept() {
    const Acknowledgement ack = BuildAcknowledgement(accepted_);
    std::copy_n(packet_.begin() + kPacketPayloadOffset, kPayloadSize,
                image_.begin() + static_cast<std::ptrdiff_t>(kPayloadSize * accepted_));
    ++accepted_;
    for (std::uint8_t byte : ack) {
      link_.SendByte(byte);
      link_.ReceiveByte();  // the panel's echo, not used
      CheckCancellation();
    }
  }

  ByteLink& link_;
  JournalImage& image_;
  const TransferControl& control_;
  Packet packet_{};
  unsigned accepted_ = 0;
  unsigned event_count_ = 0;
  unsigned counter_ = 0;
};

}  // namespace

unsigned PacketsToAccept(unsigned event_count) {
  const unsigned n = event_count / 8 + 5;
  return n == 125 ? 124 : n;
}

unsigned PacketsToStore(unsigned event_count) {
  return std::min<unsigned>(PacketsToAccept(event_count), kMaxPayloads);
}

Acknowledgement BuildAcknowledgement(unsigned index) {
  Acknowledgement ack = {0xAA, 0xFD, 0x0F, static_cast<std::uint8_t>(index & 0xFF), 0x00, 0};
  ack[5] = Crc8(std::span(ack).first(5));
  return ack;
}

TransferResult PortNotOpened(std::string port, PortOpenCause cause) {
  return {.outcome = TransferOutcome::kNoAnswer,
          .packets = 0,
          .event_count = 0,
          .port_cause = cause,
          .port = std::move(port)};
}

TransferResult ReceiveJournal(ByteLink& link, JournalImage& image, const TransferControl& control) {
  Receiver receiver(link, image, control);
  try {
    return receiver.Run();
  } catch (const Cancelled&) {
    return receiver.Finish(TransferOutcome::kCancelled);
  }
}

}  // namespace journex
