#pragma once
// The cells of a row with their widths, as the table reads them: the row's line is cut and
// measured in one pass.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/block_masks.h"
#include "base/rows.h"
#include "base/words.h"
#include "report/cell.h"

namespace report {

/// Calls visit(column, cell, width) for every cell of `row` in order, where `width` is the
/// cell's utf16Length. Rather than cut the line into fields and then read every cell again for
/// its width, one pass makes bit masks of a 64-byte block's tabs and of the bytes that count
/// for the widths, and both are read off the masks.
template <typename Visit>
void forEachCell(const base::LineRow& row, const Visit& visit) {
  const std::string_view line = row.line;
  std::size_t column = 0;
  std::size_t start = 0;         // the current cell's first byte in the line
  std::size_t uncounted = 0;     // its bytes that add no UTF-16 unit, in the blocks before
  std::uint64_t leadBefore = 0;  // bit 0: the previous block ended in a four-byte lead
  // Most cells have no bytes to count: a branch skips the count. BM_ReportTable/1000000: 489
  // ms, against 512 without the branch (median of 3, alternating); with countBits and
  // consumeOne (report/cell.cpp), a whole run of the 1M-row export 0.95 -> 0.91 s (median of 7).
  const auto count = [](std::uint64_t bits) {
    return bits == 0 ? 0 : base::words::countBits(bits);
  };
  for (std::size_t block = 0; block < line.size(); block += 64) {
    const base::BlockMasks masks =
        base::blockMasks(line.data() + block, std::min<std::size_t>(64, line.size() - block));
    // The bytes that add no unit: continuation bytes, except the first after the lead of a
    // four-byte character, which stands for the character's second unit. The cells are valid
    // UTF-8, as for utf16Length.
    const std::uint64_t noUnit = masks.continuations & ~(masks.fourByteLeads << 1 | leadBefore);
    leadBefore = masks.fourByteLeads >> 63;
    std::uint64_t cellBits = ~std::uint64_t{0};  // mask: the cell's bytes to the block's end
    for (std::uint64_t tabs = masks.tabs; tabs != 0; tabs &= tabs - 1) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(tabs));
      const std::size_t tab = block + bit;
      std::string_view cell(line.data() + start, tab - start);
      uncounted += count(noUnit & cellBits & ((std::uint64_t{1} << bit) - 1));
      std::size_t width = cell.size() - uncounted;
      if (const std::string_view* replacement = row.replacementFor(column)) {
        cell = *replacement;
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
