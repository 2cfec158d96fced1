// A raw pseudo-terminal for the serial port adapters: the port opens its
// device end, the test plays the far end. It has no modem lines.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace journex::test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[128];
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&far_, &device_, name, &raw, nullptr) != 0)
      std::abort();
    path_ = name;
  }
  ~PseudoTerminal() {
    HangUp();
    ::close(device_);  // held open so that the line stays up between users
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device a port opens.
  const std::string& path() const { return path_; }

  // A byte from the far end towards the port.
  bool Write(std::uint8_t byte) { return ::write(far_, &byte, 1) == 1; }

  // A byte the port sent, waiting at most `wait` for it.
  std::optional<std::uint8_t> Read(std::chrono::milliseconds wait = std::chrono::seconds(2)) {
    pollfd ready{.fd = far_, .events = POLLIN, .revents = 0};
    std::uint8_t byte = 0;
    if (::poll(&ready, 1, static_cast<int>(wait.count())) != 1 || ::read(far_, &byte, 1) != 1)
      return std::nullopt;
    return byte;
  }

  // The far end goes away, as a panel's line does when its adapter is
  // pulled.
  void HangUp() {
    if (far_ >= 0)
      ::close(far_);
    far_ = -1;
  }

  // The line settings of the device end as a port left them.
  termios DeviceSettings() const {
    termios settings{};
    ::tcgetattr(device_, &settings);
    return settings;
  }
  void SetDeviceSettings(const termios& settings) { ::tcsetattr(device_, TCSANOW, &settings); }

  // Waits until `count` bytes from the far end are waiting at the device
  // end for the port to take them (at most a few seconds).
  bool WaitUntilWaiting(int count) {
    for (int tries = 0; tries < 500; ++tries) {
      int waiting = 0;
      if (::ioctl(device_, FIONREAD, &waiting) == 0 && waiting >= count)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  int far_ = -1;
  int device_ = -1;
  std::string path_;
};

}  // namespace journex::test
