// A hint for buffers of many megabytes (a whole archive's text, its rows):
// on Linux, ask for transparent huge pages, which makes filling them much
// cheaper than touching every 4 KB page one by one. Elsewhere, and for
// small buffers, it does nothing.
#pragma once

#include <cstddef>

namespace journex {

void PreferLargePages(const void* data, std::size_t size);

}  // namespace journex
