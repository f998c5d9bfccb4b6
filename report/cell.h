#pragma once
// What the table needs to know of one cell: its width and whether it reads as a number.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/words.h"

namespace report {

/// Returns the length of the UTF-8 text `cell` in UTF-16 code units: one per character, two
/// for a character outside the Basic Multilingual Plane. `cell` must be valid UTF-8.
/// Inline, and eight bytes at a time: a table of rows given as cells asks it twice per cell.
inline std::size_t utf16Length(std::string_view cell) {
  // One unit per byte, less the continuation bytes, plus the second unit of each pair. Zero
  // bytes above a short word count in neither.
  std::size_t length = cell.size();
  auto count = [&length](std::uint64_t word) {
    length += base::words::countBytes(base::words::fourByteLeads(word));
    length -= base::words::countBytes(base::words::continuationBytes(word));
  };
  const char* bytes = cell.data();
  std::size_t rest = cell.size();
  for (; rest >= 8; bytes += 8, rest -= 8) count(base::words::load(bytes));
  count(base::words::loadShort(bytes, rest));
  return length;
}

/// Returns true when `cell` is empty or reads as a whole as a number: an integer with an
/// optional sign, decimal or 0x/0X hexadecimal, or a decimal floating-point number with an
/// optional sign, fraction and exponent ("1.5", ".5", "5.", "-2e10").
/// Strict: white space around a number, a lone ".", "nan" and "inf" are not numbers.
bool isNumericCell(std::string_view cell);

}  // namespace report
