/*
 * Steps through text by an offset the caller holds, and refills the caller's row from one line.
 */
#include "base/lines.h"

namespace base {

std::string_view nextLine(std::string_view text, std::size_t& start) {
  const std::size_t end = text.find(lineSeparator, start);
  // Where `end` is npos, substr clamps the count to the text's end.
  const std::string_view line = text.substr(start, end - start);
  start = end == text.npos ? text.npos : end + 1;
  return line;
}

void parseRow(std::string_view line, Row& row, std::size_t maxFields) {
  row.clear();
  // The visitor tests the limit only after adding a field, so zero returns here.
  if (maxFields == 0) return;
  forEachField(line, [&](std::size_t /*index*/, std::size_t begin, std::size_t end) {
    row.emplace_back(line.data() + begin, end - begin);
    return row.size() < maxFields;
  });
}

}  // namespace base
