#include "base/lines.h"

#include <bit>
#include <cstdint>

#include "base/rows.h"
#include "base/words.h"

namespace base {
namespace {

// Returns a mask with bit k set when byte k of the `size` bytes at `bytes` (at most 64) is a
// tab, eight bytes at a time.
std::uint64_t tabsIn(const char* bytes, std::size_t size) {
  std::uint64_t tabs = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    tabs |= words::gatherBytes(words::bytesEqual(words::load(bytes + i), fieldSeparator)) << i;
  }
  for (; i < size; ++i) tabs |= std::uint64_t{bytes[i] == fieldSeparator} << i;
  return tabs;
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
  // Fields are short: rather than search for each tab, the places of all tabs in 64 bytes are
  // marked at once, and the fields are read off the marks.
  const char* data = line.data();
  std::size_t start = 0;
  for (std::size_t block = 0; block < line.size(); block += 64) {
    const std::size_t rest = line.size() - block;
    std::uint64_t tabs = rest >= 64 ? tabsIn(data + block, 64) : tabsIn(data + block, rest);
    for (; tabs != 0; tabs &= tabs - 1) {
      const std::size_t tab = block + static_cast<std::size_t>(std::countr_zero(tabs));
      row.emplace_back(data + start, tab - start);
      start = tab + 1;
      if (row.size() == maxFields) return;
    }
  }
}

Rows parseRows(std::string_view text) {
  Rows rows;
  for (std::size_t start = 0; start != text.npos;)
    parseRow(nextLine(text, start), rows.emplace_back());
  return rows;
}

}  // namespace base
