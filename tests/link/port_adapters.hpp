// The serial port adapters that run on this system, for tests that go
// through each of them: the POSIX one, and the Qt one when it is built.
#pragma once

#include <ostream>
#include <string>
#include <vector>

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

}  // namespace journex::test
