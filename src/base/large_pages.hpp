// Memory for buffers of hundreds of kilobytes and more (a whole archive's
// text, its rows). On Linux such a buffer is given whole 2 MB pages where
// the system has them (transparent huge pages): the first use of fresh
// memory then costs one fault per 2 MB instead of one per 4 KB, which on a
// virtual machine is most of the cost of opening a file. Elsewhere, and for
// small buffers, it is ordinary memory from the heap.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>

namespace journex {

// At least `bytes` bytes; std::bad_alloc when there is no memory.
void* AllocateLarge(std::size_t bytes);
// Gives back what AllocateLarge gave for the same `bytes`.
void FreeLarge(void* data, std::size_t bytes) noexcept;

// An allocator for standard containers that get large.
template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() noexcept = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* data, std::size_t n) noexcept { FreeLarge(data, n * sizeof(T)); }

  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) noexcept {
    return true;
  }
};

// The bytes of a whole file, read once and then only read.
using LargeText = std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>>;

}  // namespace journex
