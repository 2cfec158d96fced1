#include "base/large_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace journex {
namespace {

// Every size, from the heap's to several huge pages and an odd tail, gives
// memory that holds all it was asked for and goes back without a fault;
// on Linux the large ones start at a huge-page boundary.
TEST(LargePages, BuffersOfEverySizeHoldTheirBytesAndGoBack) {
  const std::size_t sizes[] = {1, 4096, (256 << 10) - 1, 256 << 10, 700 << 10,
                               (1 << 20) + 1, (5 << 20) + 123};
  for (const LargeUse use : {LargeUse::kFilledWhole, LargeUse::kGrown}) {
    for (const std::size_t size : sizes) {
      char* data = static_cast<char*>(AllocateLarge(size, use));
      std::memset(data, 0x5A, size);
      EXPECT_EQ(data[0], 0x5A) << size;
      EXPECT_EQ(data[size - 1], 0x5A) << size;
#ifdef __linux__
      if (size >= (256 << 10)) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % (2 << 20), 0u) << size;
      }
#endif
      FreeLarge(data, size, use);
    }
  }
}

TEST(LargePages, ContainersGrowCopyAndKeepTheirContent) {
  LargeText text;
  for (int i = 0; i < 100000; ++i)
    text += "line\r\n";
  const LargeText copy = text;
  EXPECT_EQ(copy.size(), 600000u);
  EXPECT_EQ(std::string_view(copy).substr(599994), "line\r\n");

  std::vector<int, LargePageAllocator<int, LargeUse::kGrown>> numbers;
  for (int i = 0; i < 1000000; ++i)
    numbers.push_back(i);
  numbers.shrink_to_fit();
  EXPECT_EQ(numbers[999999], 999999);
}

}  // namespace
}  // namespace journex
