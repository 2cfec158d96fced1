// Which device the panel's port choice means, and at which speed.
#pragma once

#include <string>

namespace journex {

// The device path of port "com N": "\\.\COMN" on Windows, "/dev/ttyS(N-1)"
// elsewhere.
std::string ComPortPath(int number);

// A choice "com N" (any case, blanks optional) becomes ComPortPath(N); any
// other text is taken as a device path as it stands (/dev/ttyUSB0,
// /dev/ttyACM0, a pseudo-terminal, ...).
std::string PanelDevicePath(const std::string& choice);

// The speed list: position 0 is 1200 baud, any other position 4800 baud.
int SpeedFromIndex(int index);

}  // namespace journex
