#include "conversion/parse.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "conversion/constants.h"

namespace conversion {
namespace {

static_assert(std::endian::native == std::endian::little, "byte masks assume little-endian");

constexpr std::uint64_t everyByte(std::uint8_t byte) { return 0x0101010101010101ull * byte; }

// Returns a mask with the high bit set in exactly those bytes of `word` that equal `byte`.
std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t byte) {
  const std::uint64_t x = word ^ everyByte(byte);  // matching bytes become zero
  constexpr std::uint64_t low7 = everyByte(0x7F);
  return ~(((x & low7) + low7) | x | low7);
}

}  // namespace

std::string_view nextLine(std::string_view text, std::size_t& start) {
  const std::size_t end = text.find(lineSeparator, start);
  const std::string_view line = text.substr(start, end - start);
  start = end == text.npos ? text.npos : end + 1;
  return line;
}

void parseRow(std::string_view line, Row& row, std::size_t maxFields) {
  row.clear();
  if (maxFields == 0) return;
  // Each field ends at a tab; the text after the last tab is the discarded last field.
  // Fields are short, so tabs are found eight bytes at a time rather than by a call per field.
  const char* data = line.data();
  std::size_t start = 0;
  // Returns false once the row has all the fields it may have.
  auto endField = [&](std::size_t tab) {
    row.emplace_back(data + start, tab - start);
    start = tab + 1;
    return row.size() < maxFields;
  };
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    for (std::uint64_t tabs = bytesEqual(word, fieldSeparator); tabs != 0; tabs &= tabs - 1) {
      if (!endField(i + static_cast<std::size_t>(std::countr_zero(tabs)) / 8)) return;
    }
  }
  for (; i < line.size(); ++i) {
    if (data[i] == fieldSeparator && !endField(i)) return;
  }
}

Rows parseRows(std::string_view text) {
  Rows rows;
  for (std::size_t start = 0; start != text.npos;)
    parseRow(nextLine(text, start), rows.emplace_back());
  return rows;
}

}  // namespace conversion
