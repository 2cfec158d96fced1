/*
 * Lists serial ports through Qt and opens them with OpenPanelPort, wrapped for network addresses.
 */
#include <QSerialPortInfo>

#include "link/serial/panel_port.hpp"
#include "link/net/net_port.hpp"
#include "window_port.hpp"

namespace journex::app {

PortOpener WindowPortOpener() {
  return WithNetworkPorts(OpenPanelPort);
}

std::vector<std::string> MachineSerialPorts() {
  std::vector<std::string> ports;
  // systemLocation gives the device path, such as /dev/ttyS0, not the bare name ttyS0.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.push_back(info.systemLocation().toStdString());
  return ports;
}

}  // namespace journex::app
