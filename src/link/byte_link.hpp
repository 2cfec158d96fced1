// The line to the panel as the transfer sees it: single bytes in and out.
// The serial port adapter implements it over a real port; tests implement
// it over a simulated panel without any real waiting.
#pragma once

#include <cstdint>
#include <optional>

namespace journex {

class ByteLink {
 public:
  virtual ~ByteLink() = default;
  // One byte from the line, waiting at most the link's receive time-out
  // (110 ms on a serial port). No byte when the time-out passes or the
  // line is not usable.
  virtual std::optional<std::uint8_t> ReceiveByte() = 0;
  // One byte to the line, waiting at most the link's send time-out.
  virtual void SendByte(std::uint8_t byte) = 0;
};

}  // namespace journex
