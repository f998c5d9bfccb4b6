#pragma once
// The cells of a row with their widths, as the table reads them. A row given as its line is
// cut and measured in one pass over the line.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "base/rows.h"
#include "base/words.h"
#include "report/cell.h"

namespace report {

/// Calls visit(column, cell, width) for every cell of `row` in order, where `width` is the
/// cell's utf16Length.
template <typename Visit>
void forEachCell(const base::Row& row, const Visit& visit) {
  for (std::size_t c = 0; c < row.size(); ++c) visit(c, row[c], utf16Length(row[c]));
}

namespace detail {

/// What a block of at most 64 bytes holds, bit k for byte k: its tabs, and the bytes that make
/// its length in UTF-16 units differ from one unit per byte (see utf16Length).
struct BlockMasks {
  std::uint64_t tabs = 0;
  std::uint64_t continuations = 0;
  std::uint64_t fourByteLeads = 0;
};

/// The masks of the `size` bytes at `bytes`, eight bytes at a time.
inline BlockMasks blockMasksByWords(const char* bytes, std::size_t size) {
  namespace words = base::words;
  BlockMasks masks;
  for (std::size_t i = 0; i < size; i += 8) {
    // Zero bytes past the end are none of the three.
    const std::uint64_t word =
        size - i >= 8 ? words::load(bytes + i) : words::loadShort(bytes + i, size - i);
    masks.tabs |= words::gatherBytes(words::bytesEqual(word, base::fieldSeparator)) << i;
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
  const __m128i tab = _mm_set1_epi8(base::fieldSeparator);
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

}  // namespace detail

/// The same for a row given as its line. Rather than cut the line into a Row and then read
/// every cell again for its width, the tabs of 64 bytes are marked at once together with the
/// bytes that count for the widths, and both are read off the marks.
template <typename Visit>
void forEachCell(const base::LineRow& row, const Visit& visit) {
  const std::string_view line = row.line;
  std::size_t column = 0;
  std::size_t start = 0;         // the current cell's first byte in the line
  std::size_t uncounted = 0;     // its bytes that add no UTF-16 unit, in the blocks before
  std::uint64_t leadBefore = 0;  // bit 0: the previous block ended in a four-byte lead
  // Most cells have no bytes to count: a branch skips the count.
  const auto count = [](std::uint64_t bits) {
    return bits == 0 ? 0 : base::words::countBits(bits);
  };
  for (std::size_t block = 0; block < line.size(); block += 64) {
    const detail::BlockMasks masks =
        detail::blockMasks(line.data() + block, std::min<std::size_t>(64, line.size() - block));
    // The bytes that add no unit: continuation bytes, except the first after the lead of a
    // four-byte character, which stands for the character's second unit. The cells are valid
    // UTF-8, as for utf16Length.
    const std::uint64_t noUnit = masks.continuations & ~(masks.fourByteLeads << 1 | leadBefore);
    leadBefore = masks.fourByteLeads >> 63;
    std::uint64_t cellBits = ~std::uint64_t{0};  // the current cell's bytes in this block, and on
    for (std::uint64_t tabs = masks.tabs; tabs != 0; tabs &= tabs - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(tabs));
      const std::size_t tab = block + bit;
      std::string_view cell(line.data() + start, tab - start);
      uncounted += count(noUnit & cellBits & ((std::uint64_t{1} << bit) - 1));
      std::size_t width = cell.size() - uncounted;
      // The later replacement wins, as it would where both name the same field.
      if (column == row.replaced[1].field || column == row.replaced[0].field) {
        cell = (column == row.replaced[1].field ? row.replaced[1] : row.replaced[0]).text;
        width = utf16Length(cell);
      }
      visit(column, cell, width);
      ++column;
      start = tab + 1;
      uncounted = 0;
      cellBits = ~std::uint64_t{0} << bit << 1;  // two shifts: a tab may be the block's last byte
    }
    uncounted += count(noUnit & cellBits);  // the cell goes on into the next block
  }
}

}  // namespace report
