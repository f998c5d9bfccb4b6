#pragma once
// What the table needs to know of one cell: its width and whether it reads as a number.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace report {

namespace detail {

static_assert(std::endian::native == std::endian::little, "short loads assume little-endian");

// Loads `size` bytes (at most 8) from `from` into the low bytes of a word, zeros above, with
// a few fixed-size loads instead of a loop: short cells are the common case.
inline std::uint64_t loadShort(const char* from, std::size_t size) {
  if (size >= 4) {  // two loads that overlap in the middle
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, from, 4);
    std::memcpy(&high, from + size - 4, 4);
    return low | std::uint64_t{high} << (8 * (size - 4));
  }
  if (size == 0) return 0;
  const auto byte = [from](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(from[i])};
  };
  return byte(0) | byte(size / 2) << (8 * (size / 2)) | byte(size - 1) << (8 * (size - 1));
}

// Returns the number of bytes of `mask` whose high bit is set, `mask` having no other bits:
// a multiplication sums the bits in the top byte.
inline std::size_t countBytes(std::uint64_t mask) {
  constexpr std::uint64_t everyByte = 0x0101010101010101ull;
  return static_cast<std::size_t>(((mask >> 7) * everyByte) >> 56);
}

constexpr std::uint64_t highBits = 0x8080808080808080ull;

// Continuation bytes (10xxxxxx) in `word`: they add no UTF-16 unit.
inline std::size_t continuationBytes(std::uint64_t word) {
  return countBytes(word & ~(word << 1) & highBits);
}

// Lead bytes of four-byte characters (11110xxx) in `word`: each adds a second UTF-16 unit.
inline std::size_t fourByteLeads(std::uint64_t word) {
  return countBytes(word & (word << 1) & (word << 2) & (word << 3) & highBits);
}

}  // namespace detail

/// Returns the length of the UTF-8 text `cell` in UTF-16 code units: one per character, two
/// for a character outside the Basic Multilingual Plane. `cell` must be valid UTF-8.
/// Inline, and eight bytes at a time: the table asks it twice for every cell.
inline std::size_t utf16Length(std::string_view cell) {
  // One unit per byte, less the continuation bytes, plus the second unit of each pair. Zero
  // bytes above a short word count in neither.
  std::size_t length = cell.size();
  auto count = [&length](std::uint64_t word) {
    length += detail::fourByteLeads(word);
    length -= detail::continuationBytes(word);
  };
  const char* bytes = cell.data();
  std::size_t rest = cell.size();
  for (; rest >= 8; bytes += 8, rest -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    count(word);
  }
  count(detail::loadShort(bytes, rest));
  return length;
}

/// Returns true when `cell` is empty or reads as a whole as a number: an integer with an
/// optional sign, decimal or 0x/0X hexadecimal, or a decimal floating-point number with an
/// optional sign, fraction and exponent ("1.5", ".5", "5.", "-2e10").
/// Strict: white space around a number, a lone ".", "nan" and "inf" are not numbers.
bool isNumericCell(std::string_view cell);

}  // namespace report
