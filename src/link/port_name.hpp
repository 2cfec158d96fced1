// Which device the panel's port choice means, and at which speed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace journex {

struct PortSettings {
  std::string device;  // a device path, or a network address (socket://, rfc2217://)
  int baud = 1200;
  // Asked while opening waits (a network connection being made) and while
  // a receive waits; true gives up at once. Empty: never. The transfer
  // sets it to its own cancellation.
  std::function<bool()> cancelled = {};
};

// The device path of port "com N": "\\.\COMN" on Windows, "/dev/ttyS(N-1)"
// elsewhere.
std::string ComPortPath(int number);

// A choice "com N" (any case, blanks optional) becomes ComPortPath(N); any
// other text is taken as a device path as it stands (/dev/ttyUSB0,
// /dev/ttyACM0, a pseudo-terminal, ...).
std::string PanelDevicePath(const std::string& choice);

// The port list's name of a serial port the system calls "COMn" (Windows'
// own names): "com n", as the list's first ten are written. Any other name
// stays as it is.
std::string PortChoiceOfSystemName(const std::string& name);

// The speed list: position 0 is 1200 baud, any other position 4800 baud.
int SpeedFromIndex(int index);

// The port list the window offers: "com 1" to "com 10", then the
// machine's serial ports that are not among those ten, then the devices
// given to the program; no name twice. `selected` is the position chosen
// at start-up: the last device given, else "com 1".
struct PortList {
  std::vector<std::string> names;
  int selected = 0;
};
PortList MakePortList(const std::vector<std::string>& machine_ports,
                      const std::vector<std::string>& given_devices);

}  // namespace journex
