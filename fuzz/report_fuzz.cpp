// Fuzzes the report table on arbitrary rows: the bytes cut at line feeds into rows and at
// tabs into fields, every field kept. Valid UTF-8 only, as the table is only ever given.
// The same lines given as lines, two fields replaced, make the table of the same lines cut
// into cells.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/lines.h"
#include "base/utf8.h"
#include "fuzz/checks.h"
#include "report/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    base::checkUtf8(text);
  } catch (const std::runtime_error&) {
    return 0;
  }

  const base::Rows rows = fuzz::splitCompletely(text);
  if (rows.empty()) {
    try {
      (void)report::formatTable(rows);
    } catch (const std::invalid_argument&) {
      return 0;
    }
    fuzz::require(false, "an empty list is rejected");
  }
  fuzz::checkTable(rows);

  const base::LineRow::Replacement replaced[] = {{1, "n.v.t."}, {3, "\xF0\x9F\x8F\xAA"}};
  std::vector<std::string_view> lines;
  base::Rows cut;
  for (std::size_t start = 0; start != text.npos;) {
    lines.push_back(base::nextLine(text, start));
    base::Row& row = cut.emplace_back();
    base::parseRow(lines.back(), row);
    for (const auto& [field, value] : replaced) {
      if (field < row.size()) row[field] = value;
    }
  }
  std::string table;
  report::Table(lines.size(), [&](std::size_t i, base::Row&) {
    return base::LineRow{lines[i], {replaced[0], replaced[1]}};
  }).write([&table](std::string_view piece) { table += piece; });
  fuzz::require(table == report::formatTable(cut), "the same table of lines as of cells");
  return 0;
}
