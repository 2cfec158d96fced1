/*
 * Lists and opens the system's COM ports, with the opener wrapped for network addresses.
 */
#include "link/win32/com_port.hpp"
#include "link/net/net_port.hpp"
#include "window_port.hpp"

namespace journex::app {

PortOpener WindowPortOpener() {
  return WithNetworkPorts(OpenComPort);
}

std::vector<std::string> MachineSerialPorts() {
  return SystemSerialPorts();
}

}  // namespace journex::app
