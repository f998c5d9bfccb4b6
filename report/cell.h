#pragma once
// What the table needs to know of one cell: its width and whether it reads as a number.

#include <cstddef>
#include <string_view>

namespace report {

/// Returns the length of the UTF-8 text `cell` in UTF-16 code units: one per character, two
/// for a character outside the Basic Multilingual Plane. `cell` must be valid UTF-8.
/// Inline: the table asks it twice for every cell.
inline std::size_t utf16Length(std::string_view cell) {
  std::size_t length = 0;
  for (const char c : cell) {
    const auto byte = static_cast<unsigned char>(c);
    // Count characters by their lead bytes; four-byte sequences need a surrogate pair.
    length +=
        static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return length;
}

/// Returns true when `cell` is empty or reads as a whole as a number: an integer with an
/// optional sign, decimal or 0x/0X hexadecimal, or a decimal floating-point number with an
/// optional sign, fraction and exponent ("1.5", ".5", "5.", "-2e10").
/// Strict: white space around a number, a lone ".", "nan" and "inf" are not numbers.
bool isNumericCell(std::string_view cell);

}  // namespace report
