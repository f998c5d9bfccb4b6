#include "fuzz/checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reference/reference.h"

namespace fuzz {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

void checkTable(std::string_view table, std::size_t rows) {
  const std::vector<std::string_view> lines = reference::split(table, '\n');
  require(lines.size() == rows + (rows > 1 ? 1 : 0), "one line per row + divider");
  const std::size_t length = reference::utf16Units(lines.front());
  for (std::string_view line : lines)
    require(reference::utf16Units(line) == length, "equal lengths");
  if (rows == 1) return;

  // The divider holds only dashes and bars: its bars mark the column borders.
  std::vector<std::size_t> bars;
  for (std::size_t i = 0; i < lines[1].size(); ++i) {
    if (lines[1][i] == '|')
      bars.push_back(i);
    else
      require(lines[1][i] == '-', "divider of dashes and bars");
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l == 1) continue;
    const std::string_view line = lines[l];
    std::size_t found = 0;
    // Walk the line by characters, counting UTF-16 units, to each position of a divider bar.
    for (std::size_t i = 0, units = 0; i < line.size() && found < bars.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if ((byte & 0xC0) == 0x80) continue;  // inside a character
      if (units == bars[found]) {
        require(line[i] == '|' && line[i - 1] == ' ' && i + 1 < line.size() && line[i + 1] == ' ',
                "bar under bar");
        ++found;
      }
      units += byte >= 0xF0 ? 2 : 1;  // a surrogate pair beyond the BMP
    }
    require(found == bars.size(), "every bar on every line");
  }
}

}  // namespace fuzz
