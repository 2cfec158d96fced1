// Built into each native adapter's library, which supplies NativePortAdapter.
#include "link/read_panel.hpp"

namespace journex {

TransferResult ReadJournalFromPanel(const PortSettings& settings, JournalImage& image,
                                    const TransferControl& control) {
  return ReadJournalThrough(NativePortAdapter(), settings, image, control);
}

}  // namespace journex
