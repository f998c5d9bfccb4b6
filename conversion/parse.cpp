#include "conversion/parse.h"

#include "conversion/constants.h"

namespace conversion {

Rows parseRows(std::string_view text) {
  Rows rows;
  std::size_t lastWidth = 0;
  for (std::size_t lineStart = 0;;) {
    const std::size_t lineEnd = text.find(lineSeparator, lineStart);
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);

    Row& row = rows.emplace_back();
    // Lines of an export tend to have the same width: one allocation per row, not a regrowth.
    row.reserve(lastWidth);
    // Each field ends at a tab; the text after the last tab is the discarded last field.
    for (std::size_t start = 0, tab; (tab = line.find(fieldSeparator, start)) != line.npos;
         start = tab + 1) {
      row.push_back(line.substr(start, tab - start));
    }
    lastWidth = row.size();

    if (lineEnd == text.npos) break;
    lineStart = lineEnd + 1;
  }
  return rows;
}

}  // namespace conversion
