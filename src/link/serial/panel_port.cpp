#include "link/serial/panel_port.hpp"

#include <QSerialPort>
#include <QThread>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace journex {
namespace {

constexpr int kByteTimeoutMs = 110;  // 100 ms per byte + 10 ms
constexpr auto kSettleTime = std::chrono::milliseconds(300);

// Why `port` failed to open `device`. Qt reports a device that another
// program holds (its lock file, or exclusive use) as a permission error,
// the same as a device the user may not use; the file's own access rights
// tell the two apart.
PortOpenCause OpenFailureCause(const QSerialPort& port, const std::string& device) {
#ifndef _WIN32
  struct stat info {};
  if (::stat(device.c_str(), &info) != 0)
    return errno == EACCES ? PortOpenCause::kNoPermission : PortOpenCause::kNoSuchDevice;
  if (::access(device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
    return PortOpenCause::kNoPermission;
#endif
  switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
      return PortOpenCause::kNoSuchDevice;
    case QSerialPort::PermissionError:
      return PortOpenCause::kBusy;
    default:
      return PortOpenCause::kOther;
  }
}

}  // namespace

struct PanelPort::Impl {
  QSerialPort port;
  PortOpenCause open_failure = PortOpenCause::kNone;
};

PanelPort::PanelPort(const PortSettings& settings) : impl_(std::make_unique<Impl>()) {
  QSerialPort& port = impl_->port;
  port.setPortName(QString::fromStdString(settings.device));
  if (!port.open(QIODevice::ReadWrite)) {
    impl_->open_failure = OpenFailureCause(port, settings.device);
    return;
  }
  port.setBaudRate(settings.baud);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  // Pseudo-terminals and some adapters have no modem lines: the calls fail
  // and leave an error behind, which must not stop the transfer.
  port.setDataTerminalReady(true);
  port.clearError();
  port.setRequestToSend(true);
  port.clearError();
  std::this_thread::sleep_for(kSettleTime);
}

PanelPort::~PanelPort() = default;

bool PanelPort::IsOpen() const {
  return impl_->port.isOpen();
}

PortOpenCause PanelPort::OpenFailure() const {
  return impl_->open_failure;
}

void PanelPort::Purge() {
  if (IsOpen())
    impl_->port.clear(QSerialPort::AllDirections);
}

void PanelPort::Close() {
  if (IsOpen())
    impl_->port.close();
}

std::optional<std::uint8_t> PanelPort::ReceiveByte() {
  QSerialPort& port = impl_->port;
  if (!port.isOpen())
    return std::nullopt;
  // waitForReadyRead reports only data that arrives while it waits, so
  // bytes already buffered are taken first.
  if (port.bytesAvailable() == 0 && !port.waitForReadyRead(kByteTimeoutMs)) {
    if (port.error() == QSerialPort::TimeoutError)
      port.clearError();
    return std::nullopt;
  }
  char byte = 0;
  if (port.read(&byte, 1) != 1)
    return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

void PanelPort::SendByte(std::uint8_t byte) {
  QSerialPort& port = impl_->port;
  if (!port.isOpen())
    return;
  const char c = static_cast<char>(byte);
  if (port.write(&c, 1) == 1)
    port.waitForBytesWritten(kByteTimeoutMs);  // without an event loop, this does the writing
  if (port.error() == QSerialPort::TimeoutError)
    port.clearError();
}

void RunOnTransferThread(const std::function<void()>& work) {
  // A QThread rather than a plain thread: the port needs the event
  // dispatcher that QThread sets up, even though nothing waits on events.
  std::unique_ptr<QThread> thread(QThread::create(work));
  thread->start(QThread::TimeCriticalPriority);
  thread->wait();
}

PortOpening OpenPanelPort(const PortSettings& settings) {
  auto port = std::make_unique<PanelPort>(settings);
  if (!port->IsOpen())
    return {.port = nullptr, .cause = port->OpenFailure()};
  return {.port = std::move(port), .cause = PortOpenCause::kNone};
}

const PortAdapter& QtPortAdapter() {
  static const PortAdapter adapter{.open = OpenPanelPort,
                                   .run_on_transfer_thread = RunOnTransferThread};
  return adapter;
}

}  // namespace journex
