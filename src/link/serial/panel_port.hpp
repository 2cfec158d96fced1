// The serial port to the panel. Only this library knows Qt; its users see
// a ByteLink. A port belongs to the thread that opened it: open, use and
// close it on the transfer's own thread (RunOnTransferThread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "journal/image.hpp"
#include "link/byte_link.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

class PanelPort final : public ByteLink {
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
  // Drops whatever is waiting in either direction.
  void Purge();
  void Close();

  // No byte at once when the port is closed.
  std::optional<std::uint8_t> ReceiveByte() override;
  void SendByte(std::uint8_t byte) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs `work` on a new thread of the highest priority that can drive a
// port, and waits until it has ended.
void RunOnTransferThread(const std::function<void()>& work);

// The transfer's own work, on the calling thread: opens the port, purges
// it, runs ReceiveJournal and closes the port whatever the outcome. A port
// that cannot be opened ends at once with the no-answer outcome, carrying
// the device and the cause (PortNotOpened).
TransferResult ReceiveJournalFromPort(const PortSettings& settings, JournalImage& image,
                                      const TransferControl& control);

// ReceiveJournalFromPort on a transfer thread of its own.
TransferResult ReadJournalFromPanel(const PortSettings& settings, JournalImage& image,
                                    const TransferControl& control);

}  // namespace journex
