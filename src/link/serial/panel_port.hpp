// The serial port to the panel on Qt SerialPort: the adapter of the
// desktop program. Only this library knows Qt; its users see an
// OpenedPort. A port belongs to the thread that opened it: open, use and
// close it on the transfer's own thread (RunOnTransferThread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/opened_port.hpp"
#include "link/port_name.hpp"

namespace journex {

class PanelPort final : public OpenedPort {
 public:
  // Opens the device for reading and writing and sets it up for the panel:
  // 8 data bits, no parity, one stop bit at `baud`, DTR and RTS raised
  // (a device that cannot raise them is used all the same), at most 110 ms
  // for every single-byte receive and send; then lets the line settle for
  // 300 ms. A device that cannot be opened gives a closed port, and
  // OpenFailure says why.
  explicit PanelPort(const PortSettings& settings);
  ~PanelPort() override;
  PanelPort(const PanelPort&) = delete;
  PanelPort& operator=(const PanelPort&) = delete;

  bool IsOpen() const;
  // Why opening failed; kNone when the port was opened.
  PortOpenCause OpenFailure() const;
  void Purge() override;
  void Close() override;

  // No byte at once when the port is closed.
  std::optional<std::uint8_t> ReceiveByte() override;
  void SendByte(std::uint8_t byte) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A PanelPort, or why the device could not be opened.
PortOpening OpenPanelPort(const PortSettings& settings);

// Runs `work` on a new thread of the highest priority that can drive a
// port, and waits until it has ended.
void RunOnTransferThread(const std::function<void()>& work);

// OpenPanelPort and RunOnTransferThread.
const PortAdapter& QtPortAdapter();

}  // namespace journex
