// Built into each native adapter's library, which supplies NativePortAdapter.
#include "link/read_panel.hpp"

#include "link/net/net_port.hpp"

namespace journex {

TransferResult ReadJournalFromPanel(const PortSettings& settings, JournalImage& image,
                                    const TransferControl& control) {
  // A network address is opened as such, whatever the system.
  PortAdapter adapter = NativePortAdapter();
  adapter.open = WithNetworkPorts(adapter.open);
  return ReadJournalThrough(adapter, settings, image, control);
}

}  // namespace journex
