// ReceiveJournal: the PC side of the panel's journal transfer. The panel
// sends its journal image as 133-byte packets (0x55 0x7F, two bytes the PC
// ignores, a 128-byte payload, CRC-8); the PC acknowledges every packet
// with a correct CRC, drops the others without an answer, and stops when
// it has the number of packets that the event count asks for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "journal/image.hpp"
#include "link/byte_link.hpp"

namespace journex {

inline constexpr std::size_t kPacketSize = 133;
inline constexpr std::size_t kPacketPayloadOffset = 4;
inline constexpr std::size_t kAckSize = 6;
inline constexpr std::uint8_t kFirstStartByte = 0x55;
inline constexpr std::uint8_t kSecondStartByte = 0x7F;
// How many bytes the hunt for a start byte may receive before the first
// packet, and after every accepted or dropped packet.
inline constexpr unsigned kFirstHuntBudget = 800;
inline constexpr unsigned kHuntBudget = 300;

using Packet = std::array<std::uint8_t, kPacketSize>;
using Acknowledgement = std::array<std::uint8_t, kAckSize>;

// The packet count the event count b asks for: floor(b / 8) + 5, but 124
// where that gives 125 (b from 960 to 967). From 968 on it exceeds the 125
// payloads the image holds.
unsigned PacketsToAccept(unsigned event_count);
// What the transfer actually accepts: PacketsToAccept, at most 125.
unsigned PacketsToStore(unsigned event_count);

// 0xAA 0xFD 0x0F, the packet index (low 8 bits), 0x00, CRC-8 of the five.
Acknowledgement BuildAcknowledgement(unsigned index);

enum class TransferOutcome { kComplete, kIncomplete, kNoAnswer, kCancelled };

// Why the port could not be opened. The serial port adapter finds it out
// when opening fails; the transfer then ends at once with the no-answer
// outcome, and its message names the port and this cause.
enum class PortOpenCause {
  kNone,          // the port was opened (or no port was involved)
  kNoSuchDevice,  // no device by that name: adapter unplugged, no such port
  kNoPermission,  // the user may not read and write the device
  kBusy,          // another program holds the port
  kOther,         // anything else: not a serial port, a driver failure, ...
  // A port reached through the network (socket://, rfc2217://):
  kBadAddress,    // the address is not HOST:PORT
  kUnknownHost,   // no host by that name
  kRefused,       // the host refuses connections at that port
  kUnreachable,   // no way through the network to the host
  kTimedOut,      // no answer to the connection within its time-out
  kClosedAtOnce,  // accepted and closed at once: another client holds the port
  kSpeedRefused,  // the server would not set the line to the speed asked for
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::kNoAnswer;
  unsigned packets = 0;      // k: packets accepted
  unsigned event_count = 0;  // b: from the first accepted packet
  // Set only when the port could not be opened: why, and the port's name
  // as the user should see it (Windows-1251).
  PortOpenCause port_cause = PortOpenCause::kNone;
  std::string port = {};
};

// The result of a transfer that never began because `port` (Windows-1251)
// could not be opened for `cause`: no answer, nothing received.
TransferResult PortNotOpened(std::string port, PortOpenCause cause);

struct TransferControl {
  // Read at the cancellation checks; true ends the transfer at once with
  // the cancelled outcome. Empty: never cancelled.
  std::function<bool()> cancelled;
  // floor(k * 100 / N) after every accepted packet but the last.
  std::function<void(int percent)> progress;
};

// Runs the transfer over `link`, filling `image` payload by payload from
// byte 0. Bytes that no accepted packet reached are left as they were.
TransferResult ReceiveJournal(ByteLink& link, JournalImage& image,
                              const TransferControl& control = {});

}  // namespace journex
