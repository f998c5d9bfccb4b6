#pragma once
// The one scanner of export text: bit masks of a block of 64 bytes, bit k for byte k (SSE2
// compares and movemask). Fields and cells are short, so rather than search for each tab, a
// 64-bit mask of the block's tabs is made at once and fields are read off it; the same pass
// makes the masks of the bytes that count for a cell's width in UTF-16 units. Measured:
// BM_ReportTable/1000000 437 -> 327 ms with the tab masks (korvex_bench_core), and 382 -> 270
// ms with the widths read off their masks in the same pass.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "base/rows.h"
#include "base/words.h"

namespace base {

/// What a block of at most 64 bytes holds, bit k for byte k: its tabs, and the bytes that make
/// its length in UTF-16 units differ from one unit per byte (see utf16Length).
struct BlockMasks {
  std::uint64_t tabs = 0;
  std::uint64_t continuations = 0;
  std::uint64_t fourByteLeads = 0;
};

/// The masks of the `size` bytes at `bytes`, eight bytes at a time.
inline BlockMasks blockMasksByWords(const char* bytes, std::size_t size) {
  BlockMasks masks;
  for (std::size_t i = 0; i < size; i += 8) {
    // Zero bytes past the end are none of the three.
    const std::uint64_t word =
        size - i >= 8 ? words::load(bytes + i) : words::loadShort(bytes + i, size - i);
    masks.tabs |= words::gatherBytes(words::bytesEqual(word, fieldSeparator)) << i;
    masks.continuations |= words::gatherBytes(words::continuationBytes(word)) << i;
    masks.fourByteLeads |= words::gatherBytes(words::fourByteLeads(word)) << i;
  }
  return masks;
}

#if defined(__SSE2__) || defined(_M_X64)
/// The same, sixteen bytes at a time with SSE2, which every x86-64 processor has.
inline BlockMasks blockMasksBySse2(const char* bytes, std::size_t size) {
  const auto bitsOf = [](__m128i test) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(test))};
  };
  const __m128i tab = _mm_set1_epi8(fieldSeparator);
  // As signed bytes, continuation bytes (0x80 to 0xBF) are those below -64.
  const __m128i aboveContinuations = _mm_set1_epi8(-64);
  const __m128i fourByteLead = _mm_set1_epi8(static_cast<char>(0xF0));
  BlockMasks masks;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    masks.tabs |= bitsOf(_mm_cmpeq_epi8(bytes16, tab)) << i;
    masks.continuations |= bitsOf(_mm_cmplt_epi8(bytes16, aboveContinuations)) << i;
    // 0xF0 and above: the unsigned maximum with 0xF0 is the byte itself.
    masks.fourByteLeads |= bitsOf(_mm_cmpeq_epi8(_mm_max_epu8(bytes16, fourByteLead), bytes16))
                           << i;
  }
  if (i < size) {
    const BlockMasks rest = blockMasksByWords(bytes + i, size - i);
    masks.tabs |= rest.tabs << i;
    masks.continuations |= rest.continuations << i;
    masks.fourByteLeads |= rest.fourByteLeads << i;
  }
  return masks;
}
#endif

inline BlockMasks blockMasks(const char* bytes, std::size_t size) {
#if defined(__SSE2__) || defined(_M_X64)
  return blockMasksBySse2(bytes, size);
#else
  return blockMasksByWords(bytes, size);
#endif
}

}  // namespace base
