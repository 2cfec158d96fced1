/*
 * Runs the sending side of a packet transfer as a state machine around one queue of outgoing
 * bytes. QueuePacket fills the queue, TakeByte drains it through a simulated faulty line, and
 * taking a packet's last byte starts the wait for its acknowledgement. Bytes given to ByteFromPc
 * cross the same line and, during that wait, are echoed and matched. The caller must keep calling
 * TakeByte and Advance, since nothing moves by itself.
 */
#include "panel.hpp"

#include <algorithm>

#include "link/crc8.hpp"

namespace o340 {

using journex::kPacketSize;

PanelSession::PanelSession(const journex::JournalImage& image, const PanelOptions& options)
    : image_(image),
      options_(options),
      packets_(options.packets.value_or(journex::PacketsToAccept(journex::EventCount(image)))),
      line_random_(options.faults.seed ^ 0x5EEDu) {
  if (options_.faults.silent) {
    state_ = State::kSilent;
    return;
  }
  std::mt19937 random(options_.faults.seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (unsigned i = 0; i < options_.faults.noise_bytes; ++i) {
    std::uint8_t b;
    // Redrawing the start byte keeps the noise from looking like the start of a packet.
    do
      b = static_cast<std::uint8_t>(byte(random));
    while (b == journex::kFirstStartByte);
    outgoing_.push_back(b);
  }
  if (packets_ == 0 || options_.faults.silent_after == 0u)
    state_ = State::kSilent;
  else
    QueuePacket();
}

journex::Packet PanelSession::BuildPacket(const journex::JournalImage& image, unsigned index) {
  journex::Packet packet{};
  packet[0] = journex::kFirstStartByte;
  packet[1] = journex::kSecondStartByte;
  // High byte first: index 258 gives 1, then 2.
  packet[2] = static_cast<std::uint8_t>(index >> 8);
  packet[3] = static_cast<std::uint8_t>(index & 0xFF);
  const std::size_t from = journex::kPayloadSize * index;
  // Past the end of the image the payload keeps its initial zeros.
  for (std::size_t i = 0; i < journex::kPayloadSize && from + i < image.size(); ++i)
    packet[journex::kPacketPayloadOffset + i] = image[from + i];
  packet[kPacketSize - 1] = journex::Crc8(std::span(packet).first(kPacketSize - 1));
  return packet;
}

void PanelSession::QueuePacket() {
  journex::Packet packet = BuildPacket(image_, next_);
  // A fault spoils one copy only, as a resend is built afresh. When both faults name the same
  // packet, the first copy gets the bad CRC and the second the bad start byte.
  if (options_.faults.bad_crc_packet == next_ && !bad_crc_done_) {
    packet[kPacketSize - 1] ^= 0xFF;
    bad_crc_done_ = true;
  } else if (options_.faults.bad_second_start_packet == next_ && !bad_second_start_done_) {
    packet[1] = 0x7E;
    bad_second_start_done_ = true;
  }
  outgoing_.insert(outgoing_.end(), packet.begin(), packet.end());
  packet_bytes_left_ = kPacketSize;
  // Part of an acknowledgement heard before a resend must not count towards the next match.
  received_.clear();
  state_ = State::kSending;
}

unsigned PanelSession::LineFault() {
  const PanelFaults& f = options_.faults;
  if (f.line_fault_rate <= 0 || (f.line_fault_kinds & kAllLineFaults) == 0)
    return 0;
  if (std::uniform_real_distribution<double>(0, 1)(line_random_) >= f.line_fault_rate)
    return 0;
  // The mask check above guarantees that some draw fits; without it this loop might never end.
  for (;;) {
    const unsigned kind = 1u << std::uniform_int_distribution<int>(0, 3)(line_random_);
    if ((f.line_fault_kinds & kind) != 0) {
      ++line_faults_;
      return kind;
    }
  }
}

std::uint8_t PanelSession::PopByte(Time now) {
  const std::uint8_t byte = outgoing_.front();
  outgoing_.pop_front();
  // Noise and echoes come before the packet in the queue.
  if (packet_bytes_left_ > 0 && outgoing_.size() < packet_bytes_left_) {
    // With 3 noise bytes before a packet of N bytes, the third pop leaves N queued and counts
    // nothing; the fourth leaves N - 1 and is the first to count.
    if (--packet_bytes_left_ == 0) {
      ++sent_;
      state_ = State::kAwaitingAck;
      waiting_since_ = now;
    }
  }
  return byte;
}

std::size_t PanelSession::CrossLine(std::uint8_t byte, std::array<std::uint8_t, 2>& arrived) {
  switch (LineFault()) {
    case kDropByte:
      return 0;
    case kRepeatByte:
      arrived = {byte, byte};
      return 2;
    case kFlipBit:
      arrived[0] = static_cast<std::uint8_t>(
          byte ^ (1u << std::uniform_int_distribution<int>(0, 7)(line_random_)));
      return 1;
    case kInsertByte:
      arrived = {
          static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(line_random_)),
          byte};
      return 2;
    default:
      arrived[0] = byte;
      return 1;
  }
}

std::optional<std::uint8_t> PanelSession::TakeByte(Time now) {
  for (;;) {
    if (!line_extra_.empty()) {
      const std::uint8_t byte = line_extra_.front();
      line_extra_.pop_front();
      return byte;
    }
    if (outgoing_.empty())
      return std::nullopt;
    std::array<std::uint8_t, 2> arrived{};
    // PopByte does its counting before the line can lose the byte, so a packet whose last byte is
    // dropped still starts the wait.
    const std::size_t count = CrossLine(PopByte(now), arrived);
    if (count == 0)
      continue;  // lost on the line: the next one follows
    if (count == 2)
      line_extra_.push_back(arrived[1]);
    return arrived[0];
  }
}

void PanelSession::ByteFromPc(std::uint8_t byte) {
  std::array<std::uint8_t, 2> arrived{};
  const std::size_t count = CrossLine(byte, arrived);
  for (std::size_t i = 0; i < count; ++i)
    HearByte(arrived[i]);
}

void PanelSession::HearByte(std::uint8_t byte) {
  // Only a panel waiting for an acknowledgement listens; it echoes every
  // byte it hears.
  if (state_ != State::kAwaitingAck)
    return;
  // The echo is queued before QueuePacket can run below, because PopByte relies on the packet
  // being last in the queue.
  outgoing_.push_back(byte);
  received_.push_back(byte);
  // Sliding the window lets an acknowledgement match after stray bytes; a shorter window never
  // matches, as std::equal compares lengths too.
  if (received_.size() > journex::kAckSize)
    received_.pop_front();
  const journex::Acknowledgement ack = journex::BuildAcknowledgement(next_);
  if (!std::equal(received_.begin(), received_.end(), ack.begin(), ack.end()))
    return;
  ++next_;
  received_.clear();
  if (next_ >= packets_)
    state_ = State::kFinished;
  else if (options_.faults.silent_after == next_)
    state_ = State::kSilent;
  else
    QueuePacket();
}

void PanelSession::Advance(Time now) {
  if (state_ != State::kAwaitingAck)
    return;
  if (options_.give_up_after && now - waiting_since_ >= *options_.give_up_after) {
    state_ = State::kSilent;
    outgoing_.clear();
    line_extra_.clear();
    return;
  }
  // QueuePacket leaves the waiting state, so later calls add no second copy while this one goes
  // out.
  if (now - waiting_since_ >= options_.resend_after)
    QueuePacket();
}

}  // namespace o340
