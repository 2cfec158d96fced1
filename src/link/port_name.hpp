// Which device the panel's port choice means, and at which speed.
#pragma once

#include <string>

namespace journex {

struct PortSettings {
  std::string device;  // a device path
  int baud = 1200;
};

// The device path of port "com N": "\\.\COMN" on Windows, "/dev/ttyS(N-1)"
// elsewhere.
std::string ComPortPath(int number);

// A choice "com N" (any case, blanks optional) becomes ComPortPath(N); any
// other text is taken as a device path as it stands (/dev/ttyUSB0,
// /dev/ttyACM0, a pseudo-terminal, ...).
std::string PanelDevicePath(const std::string& choice);

// The speed list: position 0 is 1200 baud, any other position 4800 baud.
int SpeedFromIndex(int index);

// The window's two lists: port "com 1" to "com 10" at positions 0 to 9
// (any other position means port 0, which no device answers to), and the
// speed list.
PortSettings PanelPortSettings(int port_index, int speed_index);

}  // namespace journex
