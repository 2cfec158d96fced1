#include "base/large_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace journex {

#ifdef __linux__
namespace {

// Below this a buffer comes from the heap: a huge page would hold far more
// than it needs.
constexpr std::size_t kWorthIt = std::size_t{256} << 10;
constexpr std::size_t kSmallPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

// What is mapped for `bytes`: a buffer filled whole under half a huge page
// takes a whole one (a file of a few hundred kilobytes then costs one fault
// instead of a few hundred); any other only the pages it needs, so that a
// large file's buffers hold no more than the file needs: their whole huge
// pages are huge pages, the rest ordinary ones.
std::size_t MappedSize(std::size_t bytes, LargeUse use) {
  return use == LargeUse::kFilledWhole && bytes < kHugePage / 2 ? kHugePage
                                                                : RoundUp(bytes, kSmallPage);
}

}  // namespace
#endif

void* AllocateLarge(std::size_t bytes, LargeUse use) {
#ifdef __linux__
  if (bytes >= kWorthIt && bytes <= std::numeric_limits<std::size_t>::max() / 2) {
    // Mapped at a huge-page boundary: a little more is asked for and the
    // part before the boundary and after the buffer given back.
    const std::size_t size = MappedSize(bytes, use);
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
      throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(at, kHugePage);
    if (start > at)
      ::munmap(raw, start - at);
    const std::uintptr_t end = start + size;
    const std::uintptr_t mapped_end = at + size + kHugePage;
    if (mapped_end > end)
      ::munmap(reinterpret_cast<void*>(end), mapped_end - end);
    // A refusal (huge pages turned off) leaves ordinary pages.
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
  }
#else
  (void)use;
#endif
  return ::operator new(bytes);
}

void FreeLarge(void* data, std::size_t bytes, LargeUse use) noexcept {
#ifdef __linux__
  if (bytes >= kWorthIt && bytes <= std::numeric_limits<std::size_t>::max() / 2) {
    ::munmap(data, MappedSize(bytes, use));
    return;
  }
#else
  (void)bytes;
  (void)use;
#endif
  ::operator delete(data);
}

void LargeText::reserve(std::size_t capacity) {
  if (capacity > capacity_)
    MoveTo(capacity, {});
}

void LargeText::append(std::string_view bytes) {
  if (bytes.size() > capacity_ - size_) {
    if (bytes.size() > std::numeric_limits<std::size_t>::max() / 2 - size_)
      throw std::bad_alloc();
    MoveTo(std::max(size_ + bytes.size(), 2 * capacity_), bytes);
  } else if (!bytes.empty()) {
    std::memmove(data_ + size_, bytes.data(), bytes.size());
  }
  size_ += bytes.size();
}

void LargeText::MoveTo(std::size_t capacity, std::string_view then) {
  // Bytes of this text itself in `then` stay readable until they are copied.
  char* const data = static_cast<char*>(AllocateLarge(capacity));
  if (size_ != 0)
    std::memcpy(data, data_, size_);
  if (!then.empty())
    std::memcpy(data + size_, then.data(), then.size());
  if (data_ != nullptr)
    FreeLarge(data_, capacity_);
  data_ = data;
  capacity_ = capacity;
}

}  // namespace journex
