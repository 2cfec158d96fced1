// The panel's side of the journal transfer, without any line or clock of
// its own: the simulator drives it over a serial device in real time, the
// tests drive it in process on a simulated clock.
//
// The panel sends packet 0, waits for its acknowledgement and echoes every
// byte the PC sends; after a correct acknowledgement it sends the next
// packet, and after about a second without one it sends the same packet
// again. It ends after the last packet has been acknowledged.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "journal/image.hpp"
#include "link/transfer.hpp"

namespace o340 {

using Time = std::chrono::nanoseconds;  // since the panel was started

// What a noisy line does to a byte.
enum LineFaultKind : unsigned {
  kDropByte = 1,    // the byte is lost
  kRepeatByte = 2,  // the byte arrives twice
  kFlipBit = 4,     // one bit of the byte is inverted
  kInsertByte = 8,  // a random byte arrives before it
};
inline constexpr unsigned kAllLineFaults = kDropByte | kRepeatByte | kFlipBit | kInsertByte;

struct PanelFaults {
  unsigned noise_bytes = 0;                // random bytes (never 0x55) before the first packet
  std::optional<unsigned> bad_crc_packet;  // sent once with a wrong CRC first
  std::optional<unsigned> bad_second_start_packet;  // sent once with 0x7E as its second byte
  std::optional<unsigned> silent_after;  // packets acknowledged before the panel falls silent
  bool silent = false;                   // never sends anything
  std::uint32_t seed = 1;                // of the noise and the line faults
  // Random faults of the line, in both directions: each byte meets one of
  // the chosen kinds with this chance.
  double line_fault_rate = 0;
  unsigned line_fault_kinds = kAllLineFaults;
};

struct PanelOptions {
  // Packets to send; by default what the image's event count asks for.
  std::optional<unsigned> packets;
  Time resend_after = std::chrono::milliseconds(1000);
  // Falls silent after waiting this long for one acknowledgement (never
  // when absent).
  std::optional<Time> give_up_after;
  PanelFaults faults;
};

class PanelSession {
 public:
  PanelSession(const journex::JournalImage& image, const PanelOptions& options);

  // The next byte the panel puts on the line, if it has one; `now` is when
  // the byte has crossed the line.
  std::optional<std::uint8_t> TakeByte(Time now);
  bool HasByte() const { return !line_extra_.empty() || !outgoing_.empty(); }
  // A byte from the PC: echoed, and checked as part of an acknowledgement.
  void ByteFromPc(std::uint8_t byte);
  // Lets time pass: a packet not acknowledged for a second is sent again.
  void Advance(Time now);

  // Line faults met so far, in both directions.
  unsigned LineFaults() const { return line_faults_; }

  // Every packet has been acknowledged, or the panel fell silent as told.
  bool Finished() const { return state_ == State::kFinished || state_ == State::kSilent; }
  bool Silent() const { return state_ == State::kSilent; }
  unsigned PacketsToSend() const { return packets_; }
  unsigned PacketsAcknowledged() const { return next_; }
  unsigned PacketsSent() const { return sent_; }
  // The time the panel has been waiting for the acknowledgement.
  Time WaitingSince() const { return waiting_since_; }

  // Packet `index` as the panel sends it: bytes 2-3 carry the index.
  static journex::Packet BuildPacket(const journex::JournalImage& image, unsigned index);

 private:
  enum class State { kSending, kAwaitingAck, kFinished, kSilent };
  void QueuePacket();
  // The next byte of the queue, with the panel's own bookkeeping.
  std::uint8_t PopByte(Time now);
  void HearByte(std::uint8_t byte);
  // The fault a byte meets on the line: one of the chosen kinds, or 0.
  unsigned LineFault();
  // What arrives at the other end when `byte` crosses the line: 0, 1 or 2
  // bytes, put in `arrived`.
  std::size_t CrossLine(std::uint8_t byte, std::array<std::uint8_t, 2>& arrived);

  journex::JournalImage image_;  // a copy: callers may pass a temporary
  PanelOptions options_;
  unsigned packets_;
  unsigned next_ = 0;  // the packet being sent or awaiting its acknowledgement
  unsigned sent_ = 0;
  State state_ = State::kSending;
  std::deque<std::uint8_t> outgoing_;
  std::size_t packet_bytes_left_ = 0;  // of the packet in `outgoing_`
  Time waiting_since_{};
  std::deque<std::uint8_t> received_;  // the last bytes from the PC
  bool bad_crc_done_ = false;
  bool bad_second_start_done_ = false;
  std::mt19937 line_random_;
  std::deque<std::uint8_t> line_extra_;  // bytes the line adds before the queue goes on
  unsigned line_faults_ = 0;
};

}  // namespace o340
