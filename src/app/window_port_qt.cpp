/*
 * Passes on the panel port's opener and lists ports by their full system location, such as
 * /dev/ttyUSB0, not the bare name.
 */
#include <QSerialPortInfo>

#include "link/serial/panel_port.hpp"
#include "window_port.hpp"

namespace journex::app {

PortOpener WindowPortOpener() {
  return OpenPanelPort;
}

std::vector<std::string> MachineSerialPorts() {
  std::vector<std::string> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back(info.systemLocation().toStdString());
  return ports;
}

}  // namespace journex::app
