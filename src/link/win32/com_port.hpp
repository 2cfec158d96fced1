// The serial port to the panel on Windows, through the system's serial
// communications calls: the native adapter of journex-cli on Windows. Its
// users see an OpenedPort.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/image.hpp"
#include "link/opened_port.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex {

// The time-outs of the panel's port, milliseconds: a single-byte receive
// or send waits at most 100 * 1 + 10 = 110 ms. The other fields stay.
COMMTIMEOUTS PanelTimeouts(COMMTIMEOUTS timeouts);
// 8 data bits, no parity, one stop bit at `baud`; every other setting of
// the line (handshaking, flow control, special characters) stays.
DCB PanelLineFormat(DCB dcb, int baud);

// What an error code of opening the port means to the user.
PortOpenCause CauseOfOpenError(DWORD error);

class ComPort final : public OpenedPort {
 public:
  // Opens the device (\\.\COMn, any n) for reading and writing with no
  // sharing, raises DTR and RTS (a device without modem lines is used all
  // the same), sets the time-outs and the line format, then lets the line
  // settle for 300 ms. A device that cannot be opened, or whose time-outs
  // cannot be set, gives a closed port.
  explicit ComPort(const PortSettings& settings);
  ~ComPort() override;
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The system's error code when the port could not be opened.
  DWORD OpenError() const { return open_error_; }
  // Aborts pending reads and writes, then drops what is waiting in either
  // direction (PURGE_RXABORT, PURGE_TXABORT, PURGE_RXCLEAR, PURGE_TXCLEAR).
  void Purge() override;
  void Close() override;

  // One synchronous single-byte read; no byte when the time-out passes or
  // the port is closed.
  std::optional<std::uint8_t> ReceiveByte() override;
  void SendByte(std::uint8_t byte) override;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD open_error_ = ERROR_SUCCESS;
};

// A ComPort, or why the device could not be opened (CauseOfOpenError).
PortOpening OpenComPort(const PortSettings& settings);

// The serial ports Windows reports (the values of the registry key
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM), as the port list names them
// (PortChoiceOfSystemName), in the system's order; none when the key is
// missing.
std::vector<std::string> SystemSerialPorts();

// Runs `work` on a new thread of time-critical priority and waits until it
// has ended.
void RunOnComPortThread(const std::function<void()>& work);

}  // namespace journex
