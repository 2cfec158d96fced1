/*
 * Forwards the opener and the port list to the Win32 port code.
 */
#include "link/win32/com_port.hpp"
#include "window_port.hpp"

namespace journex::app {

PortOpener WindowPortOpener() {
  return OpenComPort;
}

std::vector<std::string> MachineSerialPorts() {
  return SystemSerialPorts();
}

}  // namespace journex::app
