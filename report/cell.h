#pragma once
// What the table needs to know of one cell: its width and whether it reads as a number.

#include <cstddef>
#include <string_view>

namespace report {

/// Returns the length of the UTF-8 text `cell` in UTF-16 code units: one per character, two
/// for a character outside the Basic Multilingual Plane. `cell` must be valid UTF-8.
std::size_t utf16Length(std::string_view cell);

/// Returns true when `cell` is empty or reads as a whole as a number: an integer with an
/// optional sign, decimal or 0x/0X hexadecimal, or a decimal floating-point number with an
/// optional sign, fraction and exponent ("1.5", ".5", "5.", "-2e10").
/// Strict: white space around a number, a lone ".", "nan" and "inf" are not numbers.
bool isNumericCell(std::string_view cell);

}  // namespace report
