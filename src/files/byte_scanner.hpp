// Finds every occurrence of a few given byte values in a text, in order, in
// one pass: sixty-four bytes are compared at a time (sixteen at once where
// the processor can) into a bit mask, whose set bits are then handed out
// one by one. Readers of whole files use it to find line ends and cell
// separators without looking at each byte in turn.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace journex {

template <char... kBytes>
class ByteScanner {
 public:
  explicit ByteScanner(std::string_view text) : text_(text) { Load(); }
  // The same, handing out only occurrences at `from` and after.
  ByteScanner(std::string_view text, std::size_t from)
      : text_(text), chunk_(from / kChunk * kChunk) {
    if (from >= text_.size()) {
      chunk_ = text_.size() / kChunk * kChunk;  // the last chunk: Next() finds nothing
      return;
    }
    Load();
    mask_ &= ~std::uint64_t{0} << (from - chunk_);
  }

  // The position of the next occurrence not handed out yet; the text's
  // size when there is none.
  std::size_t Next() {
    while (mask_ == 0) {
      if (text_.size() - chunk_ <= kChunk)
        return text_.size();
      chunk_ += kChunk;
      Load();
    }
    const std::size_t at = chunk_ + static_cast<std::size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return at;
  }

 private:
  static constexpr std::size_t kChunk = 64;

  void Load() {
    const char* bytes = text_.data() + chunk_;
    const std::size_t left = text_.size() - chunk_;
#if defined(__SSE2__)
    if (left >= kChunk) {
      std::uint64_t mask = 0;
      for (std::size_t i = 0; i < kChunk; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kBytes)))), ...);
        mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits)))
                << i;
      }
      mask_ = mask;
      return;
    }
#endif
    mask_ = 0;
    for (std::size_t i = 0; i < left && i < kChunk; ++i) {
      if (((bytes[i] == kBytes) || ...))
        mask_ |= std::uint64_t{1} << i;
    }
  }

  std::string_view text_;
  std::size_t chunk_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace journex
