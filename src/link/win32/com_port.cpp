/*
 * Drives the panel's serial port with blocking Win32 calls, one byte at a time. The ComPort
 * constructor opens and sets up the device, and handle_ alone records whether the port is open;
 * the transfer methods do nothing on a closed one. OpenComPort turns a failed opening into a
 * cause, and NativePortAdapter pairs it with the thread that runs the transfer. SystemSerialPorts
 * stands apart and reads the port names from the registry.
 */
#include "link/win32/com_port.hpp"

#include <memory>
#include <thread>

#include "base/platform.hpp"
#include "link/read_panel.hpp"

namespace journex {
namespace {

constexpr DWORD kSettleTimeMs = 300;

}  // namespace

PortOpenCause CauseOfOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return PortOpenCause::kNoSuchDevice;
    // A port that another program holds is refused as access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return PortOpenCause::kBusy;
    default:
      return PortOpenCause::kOther;
  }
}

COMMTIMEOUTS PanelTimeouts(COMMTIMEOUTS timeouts) {
  // Limits the gap between two bytes of one read, so it has no part in the single-byte reads of
  // ReceiveByte; the total time-out ends those.
  timeouts.ReadIntervalTimeout = 1000;
  timeouts.ReadTotalTimeoutMultiplier = 100;
  timeouts.ReadTotalTimeoutConstant = 10;
  timeouts.WriteTotalTimeoutMultiplier = 100;
  timeouts.WriteTotalTimeoutConstant = 10;
  return timeouts;
}

DCB PanelLineFormat(DCB dcb, int baud) {
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.StopBits = ONESTOPBIT;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  return dcb;
}

ComPort::ComPort(const PortSettings& settings) {
  // Without FILE_FLAG_OVERLAPPED the reads and writes block until done or timed out, which is why
  // they can pass no OVERLAPPED structure.
  handle_ = ::CreateFileW(PathFromUtf8(settings.device).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    open_error_ = ::GetLastError();
    return;
  }
  // Pseudo-terminals and some adapters have no modem lines; the calls then
  // fail, which must not stop the transfer.
  ::EscapeCommFunction(handle_, SETDTR);
  ::EscapeCommFunction(handle_, SETRTS);

  // Without its time-outs a read could wait for ever, and the transfer
  // would never end: such a port is not used.
  COMMTIMEOUTS timeouts{};
  ::GetCommTimeouts(handle_, &timeouts);
  timeouts = PanelTimeouts(timeouts);
  if (::SetCommTimeouts(handle_, &timeouts) == FALSE) {
    // Saved before Close, whose own system call may overwrite the last error.
    open_error_ = ::GetLastError();
    Close();
    return;
  }

  DCB dcb{};
  // GetCommState requires the structure's length to be set beforehand.
  dcb.DCBlength = sizeof dcb;
  ::GetCommState(handle_, &dcb);
  dcb = PanelLineFormat(dcb, settings.baud);
  ::SetCommState(handle_, &dcb);
  ::Sleep(kSettleTimeMs);
}

ComPort::~ComPort() {
  Close();
}

void ComPort::Purge() {
  if (!IsOpen())
    return;
  for (const DWORD what : {PURGE_RXABORT, PURGE_TXABORT, PURGE_RXCLEAR, PURGE_TXCLEAR})
    ::PurgeComm(handle_, what);
}

void ComPort::Close() {
  if (IsOpen())
    ::CloseHandle(handle_);
  // Marks the port closed, so that the destructor after an explicit Close does not close the
  // handle twice.
  handle_ = INVALID_HANDLE_VALUE;
}

std::optional<std::uint8_t> ComPort::ReceiveByte() {
  if (!IsOpen())
    return std::nullopt;
  std::uint8_t byte = 0;
  DWORD got = 0;
  // A read that times out still succeeds but delivers 0 bytes, so the count has to be checked as
  // well.
  if (::ReadFile(handle_, &byte, 1, &got, nullptr) == FALSE || got != 1)
    return std::nullopt;
  return byte;
}

void ComPort::SendByte(std::uint8_t byte) {
  if (!IsOpen())
    return;
  DWORD written = 0;
  ::WriteFile(handle_, &byte, 1, &written, nullptr);
}

PortOpening OpenComPort(const PortSettings& settings) {
  auto port = std::make_unique<ComPort>(settings);
  if (!port->IsOpen())
    return {.port = nullptr, .cause = CauseOfOpenError(port->OpenError())};
  return {.port = std::move(port), .cause = PortOpenCause::kNone};
}

std::vector<std::string> SystemSerialPorts() {
  std::vector<std::string> ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return ports;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // Both sizes are overwritten by each call and must be reset every round. This one counts
    // characters, data_size counts bytes.
    DWORD name_size = 256;
    wchar_t data[256];
    DWORD data_size = sizeof data;
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, index, name, &name_size, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &data_size);
    if (status == ERROR_MORE_DATA)
      continue;  // not a port name
    if (status != ERROR_SUCCESS)
      break;
    if (type != REG_SZ || data_size < sizeof(wchar_t))
      continue;
    // The size is in bytes and may include the terminating null: COM3 stored with it takes 10
    // bytes, giving 5 characters, and the loop below cuts them to 4.
    std::wstring port(data, data_size / sizeof(wchar_t));
    while (!port.empty() && port.back() == L'\0')
      port.pop_back();
    std::string ascii;
    for (const wchar_t c : port)
      ascii.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    if (!ascii.empty())
      ports.push_back(PortChoiceOfSystemName(ascii));
  }
  RegCloseKey(key);
  return ports;
}

void RunOnComPortThread(const std::function<void()>& work) {
  // Capturing by reference is sound because join returns after the thread has ended. work must not
  // let an exception out: leaving a std::thread, it would terminate the program.
  std::thread transfer([&] {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    work();
  });
  transfer.join();
}

const PortAdapter& NativePortAdapter() {
  static const PortAdapter adapter{.open = OpenComPort,
                                   .run_on_transfer_thread = RunOnComPortThread};
  return adapter;
}

}  // namespace journex
