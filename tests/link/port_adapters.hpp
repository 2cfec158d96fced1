// The serial port adapters that run on this system, for tests that go
// through each of them: the POSIX one, and the Qt one when it is built;
// and the network port, once for each kind of address.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "link/net/net_port.hpp"
#include "link/opened_port.hpp"
#include "link/posix/posix_port.hpp"
#ifdef JOURNEX_TEST_QT_PORT
#include "link/serial/panel_port.hpp"
#endif

namespace journex::test {

struct NamedAdapter {
  std::string name;
  PortAdapter adapter;
};
// For GoogleTest's messages.
inline void PrintTo(const NamedAdapter& adapter, std::ostream* out) {
  *out << adapter.name;
}

inline std::vector<NamedAdapter> SerialPortAdapters() {
  std::vector<NamedAdapter> adapters = {
      {.name = "posix_serial_port",
       .adapter = {.open = OpenPosixPort, .run_on_transfer_thread = RunOnPosixTransferThread}},
  };
#ifdef JOURNEX_TEST_QT_PORT
  adapters.push_back({.name = "qt_serial_port", .adapter = QtPortAdapter()});
#endif
  return adapters;
}

// The network port's adapter for addresses that begin with `scheme`
// ("socket" or "rfc2217").
struct NetworkAdapter {
  std::string name;
  std::string scheme;
  PortAdapter adapter;
};
inline void PrintTo(const NetworkAdapter& adapter, std::ostream* out) {
  *out << adapter.name;
}

inline std::vector<NetworkAdapter> NetworkPortAdapters() {
  const PortAdapter network{.open = [](const PortSettings& settings) {
                              return OpenNetworkPort(settings);
                            },
                            .run_on_transfer_thread = RunOnPosixTransferThread};
  return {{.name = "raw_tcp", .scheme = "socket", .adapter = network},
          {.name = "rfc2217", .scheme = "rfc2217", .adapter = network}};
}

}  // namespace journex::test
