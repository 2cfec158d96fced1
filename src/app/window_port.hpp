// The serial port adapter the window reads through: Qt's on Linux, the
// system's own on Windows (where Qt's is not built). The rest of the window
// sees only an opener and the machine's port names.
#pragma once

#include <string>
#include <vector>

#include "link/opened_port.hpp"

namespace journex::app {

// Opens a port for the transfer thread, which uses and closes it there;
// a network address (socket://, rfc2217://) through the network port.
PortOpener WindowPortOpener();

// The machine's serial ports, for the port list (MakePortList).
std::vector<std::string> MachineSerialPorts();

}  // namespace journex::app
