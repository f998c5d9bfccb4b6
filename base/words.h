#pragma once
// SWAR (SIMD within a register): text read eight bytes at a time as one 64-bit word, each
// byte lane's test result kept in the lane's high bit. Fields are short, and a loop per byte
// or a library call per field would cost more than the work itself.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace base::words {

static_assert(std::endian::native == std::endian::little, "byte k of a word is byte k of text");

constexpr std::uint64_t everyByte(std::uint8_t byte) { return 0x0101010101010101ull * byte; }

constexpr std::uint64_t highBits = everyByte(0x80);

inline std::uint64_t load(const char* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

/// Loads `size` bytes (at most 8) from `from` into the low bytes of a word, zeros above, with
/// a few fixed-size loads instead of a loop.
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

/// Returns the high bits of exactly those bytes of `word` that equal `byte`.
constexpr std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t byte) {
  const std::uint64_t x = word ^ everyByte(byte);  // matching bytes become zero
  constexpr std::uint64_t low7 = everyByte(0x7F);
  return ~(((x & low7) + low7) | x | low7);
}

/// Continuation bytes of UTF-8 (10xxxxxx) in `word`, by their high bits.
constexpr std::uint64_t continuationBytes(std::uint64_t word) {
  return word & ~(word << 1) & highBits;
}

/// Lead bytes of four-byte UTF-8 characters (11110xxx) in `word`, by their high bits.
constexpr std::uint64_t fourByteLeads(std::uint64_t word) {
  return word & (word << 1) & (word << 2) & (word << 3) & highBits;
}

/// Returns the number of bits set in `bits`. std::popcount is a library call where the
/// processor's baseline has no instruction for it, as x86-64's has not: BM_ReportTable/1000000
/// 489 ms, against 509 with std::popcount (median of 3, alternating; the whole run is in
/// report/line_cells.h).
constexpr std::size_t countBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555ull;
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::size_t>((bits * everyByte(1)) >> 56);
}

/// Returns the high bits that `mask` sets (it has no other bits) as the low 8 bits of a mask:
/// bit k for byte k. The multiplication gathers them in the top byte, in order.
constexpr std::uint64_t gatherBytes(std::uint64_t mask) {
  return ((mask >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace base::words
