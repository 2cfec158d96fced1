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
#include <string_view>
#include <utility>

namespace journex {

// How a large buffer is used. One filled whole at once (a file's text) is
// given a whole huge page when it is under half of one: touching that costs
// less than touching the small pages it needs. One that grows, or is
// reserved beyond what it may fill (a table's rows), takes only the pages it
// touches.
enum class LargeUse : bool { kFilledWhole, kGrown };

// At least `bytes` bytes; std::bad_alloc when there is no memory.
void* AllocateLarge(std::size_t bytes, LargeUse use = LargeUse::kFilledWhole);
// Gives back what AllocateLarge gave for the same `bytes` and use.
void FreeLarge(void* data, std::size_t bytes, LargeUse use = LargeUse::kFilledWhole) noexcept;

// An allocator for standard containers that get large.
template <class T, LargeUse kUse = LargeUse::kFilledWhole>
struct LargePageAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = LargePageAllocator<U, kUse>;
  };

  LargePageAllocator() noexcept = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U, kUse>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(n * sizeof(T), kUse));
  }
  void deallocate(T* data, std::size_t n) noexcept { FreeLarge(data, n * sizeof(T), kUse); }

  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) noexcept {
    return true;
  }
};

// The bytes of a whole file, read once and then only read, in memory from
// AllocateLarge. A reader fills it straight from the file: the room beyond
// its size is written through Unused() and then taken with Grow().
class LargeText {
 public:
  LargeText() noexcept = default;
  // A copy of `bytes`.
  LargeText(std::string_view bytes) { append(bytes); }  // NOLINT: any bytes make a text
  LargeText(const char* data, std::size_t size) : LargeText(std::string_view(data, size)) {}
  LargeText(const LargeText& other) : LargeText(std::string_view(other)) {}
  LargeText(LargeText&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  LargeText& operator=(LargeText other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~LargeText() {
    if (data_ != nullptr)
      FreeLarge(data_, capacity_);
  }

  const char* data() const { return data_ != nullptr ? data_ : ""; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  char operator[](std::size_t i) const { return data_[i]; }
  operator std::string_view() const { return {data(), size_}; }  // NOLINT: a text is its bytes

  // Room for `capacity` bytes in all; a text never gives room back.
  void reserve(std::size_t capacity);
  void append(std::string_view bytes);
  LargeText& operator+=(std::string_view bytes) {
    append(bytes);
    return *this;
  }
  // The room after the text (capacity() - size() bytes), and the bytes
  // written there taken into the text.
  char* Unused() { return data_ + size_; }
  void Grow(std::size_t count) { size_ += count; }

 private:
  // New memory of `capacity` bytes holding the text and, after it, `then`
  // (which the caller counts into the size).
  void MoveTo(std::size_t capacity, std::string_view then);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace journex
