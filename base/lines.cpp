#include "base/lines.h"

#include <cstring>

namespace base {

std::string_view nextLine(std::string_view text, std::size_t& start) {
  const std::size_t end = text.find(lineSeparator, start);
  const std::string_view line = text.substr(start, end - start);
  start = end == text.npos ? text.npos : end + 1;
  return line;
}

std::size_t countLines(std::string_view text) {
  // memchr is the C library's vector search: a few milliseconds for a 255 MB export.
  std::size_t lines = 1;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at, ++lines) {
    at = static_cast<const char*>(
        std::memchr(at, lineSeparator, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
  }
  return lines;
}

void parseRow(std::string_view line, Row& row, std::size_t maxFields) {
  row.clear();
  if (maxFields == 0) return;
  forEachField(line, [&](std::size_t /*index*/, std::size_t begin, std::size_t end) {
    row.emplace_back(line.data() + begin, end - begin);
    return row.size() < maxFields;
  });
}

}  // namespace base
