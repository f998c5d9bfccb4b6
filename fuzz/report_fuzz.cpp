// Fuzzes the report table on arbitrary lines: the bytes cut at line feeds, valid UTF-8 only, as
// the table is only ever given, with two fields replaced. The table must be the reference's
// table of the same rows, and have the shape of its layout.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <utf8.h>

#include "base/lines.h"
#include "fuzz/checks.h"
#include "report/table.h"
#include "tests/reference/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (utf8::find_invalid(text.begin(), text.end()) != text.end()) return 0;

  const base::LineRow::Replacement replaced[] = {{1, "n.v.t."}, {3, "\xF0\x9F\x8F\xAA"}};
  std::vector<base::LineRow> lines;
  reference::Rows rows;
  if (!text.empty()) {
    for (std::size_t start = 0; start != text.npos;) {
      lines.push_back({base::nextLine(text, start), {replaced[0], replaced[1]}});
      rows.push_back(reference::rowOf(lines.back()));
    }
  }
  report::Table measured;
  for (const base::LineRow& line : lines) measured.measure(line);
  if (lines.empty()) {
    try {
      (void)report::Table::Writer(measured, [](std::string_view) {});
    } catch (const std::invalid_argument&) {
      return 0;
    }
    fuzz::require(false, "an empty list is rejected");
  }
  std::string table;
  report::Table::Writer writer(measured, [&table](std::string_view piece) { table += piece; });
  for (const base::LineRow& line : lines) {
    fuzz::require(writer.write(line), "each measured row fits");
  }
  writer.finish();
  fuzz::require(table == reference::formatTable(rows), "the table of the reference");
  fuzz::checkTable(table, rows.size());
  return 0;
}
