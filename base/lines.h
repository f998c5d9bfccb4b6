#pragma once
// Cutting the export text into lines, and lines into fields.

#include <bit>
#include <cstddef>
#include <limits>
#include <string_view>

#include "base/block_masks.h"
#include "base/rows.h"

namespace base {

/// Returns the line of `text` that begins at `start`, without its line feed, and moves `start`
/// to the next line, or to npos after the last one. A final line feed is followed by one more,
/// empty line; so is an empty text.
std::string_view nextLine(std::string_view text, std::size_t& start);

/// Calls visit(index, begin, end) for each field of `line` in order, with the field's first
/// byte and the tab that ends it: the text after the last tab is no field. Stops early when
/// `visit` returns false.
template <typename Visit>
void forEachField(std::string_view line, const Visit& visit) {
  std::size_t index = 0;
  std::size_t start = 0;
  for (std::size_t block = 0; block < line.size(); block += 64) {
    const std::size_t size = line.size() - block < 64 ? line.size() - block : 64;
    for (std::uint64_t tabs = blockMasks(line.data() + block, size).tabs; tabs != 0;
         tabs &= tabs - 1) {
      const std::size_t tab = block + static_cast<std::size_t>(std::countr_zero(tabs));
      if (!visit(index++, start, tab)) return;
      start = tab + 1;
    }
  }
}

/// Replaces the fields of `row` with those of `line`: the line cut at every tab, with the last
/// field (after the last tab) discarded. A line without a tab gives no fields. Stops after
/// `maxFields` fields, for a caller that needs no more.
void parseRow(std::string_view line, Row& row,
              std::size_t maxFields = std::numeric_limits<std::size_t>::max());

}  // namespace base
