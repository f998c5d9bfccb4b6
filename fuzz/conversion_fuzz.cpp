// Fuzzes the whole conversion of arbitrary bytes against a model built from the parsed input:
// only the documented errors, and on success exactly the rows the rules keep, each the input
// row it came from, patched when it is a data row; the export text parses back to those rows;
// the report has the shape of its layout, and is the same whether its rows come as cells or as
// lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/lines.h"
#include "base/utf8.h"
#include "conversion/convert.h"
#include "conversion/filter.h"
#include "conversion/locate.h"
#include "conversion/patch.h"
#include "conversion/serialize.h"
#include "fuzz/checks.h"
#include "report/table.h"

namespace {

using base::Row;
using base::Rows;
using fuzz::require;

enum class Outcome { converted, badText, shortRow };

// The rows the rules keep, from the input parsed whole, or the kind of error that must end the run.
Outcome model(std::string_view text, Rows& expected) {
  try {
    base::checkUtf8(text);
    Rows rows = base::parseRows(text);
    const conversion::Columns columns = conversion::findColumns(rows.front());
    const std::size_t firstData = conversion::findFirstRow(text);
    for (std::size_t line = 0; line < rows.size(); ++line) {
      Row& row = rows[line];
      if (conversion::isShortRow(row)) continue;
      if (line >= firstData) {
        conversion::requireColumns(row, line + 1, columns);
        if (conversion::isFilledRow(row, columns)) continue;
        conversion::patchRow(row, columns);
      }
      expected.push_back(row);
    }
    return Outcome::converted;
  } catch (const std::out_of_range&) {
    return Outcome::shortRow;
  } catch (const std::runtime_error&) {
    return Outcome::badText;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Rows expected;
  const Outcome outcome = model(text, expected);

  std::optional<conversion::Conversion> result;
  try {
    result.emplace(conversion::convertExport(text));
  } catch (const std::out_of_range&) {
    require(outcome == Outcome::shortRow, "out_of_range only for a data row too short");
    return 0;
  } catch (const std::runtime_error&) {
    require(outcome == Outcome::badText, "runtime_error only for bad text or columns");
    return 0;
  }
  require(outcome == Outcome::converted, "converted when the model converts");

  require(result->size() == expected.size(), "the rows the rules keep");
  Rows rows;
  Row scratch;
  for (std::size_t i = 0; i < result->size(); ++i) rows.push_back(result->rowAt(i, scratch));
  require(rows == expected, "each kept row as the rules make it");

  std::string output;
  conversion::serializeRows(*result, [&output](std::string_view piece) { output += piece; });
  require(output == conversion::serializeRows(rows), "the export text joins the rows");
  require(fuzz::splitCompletely(output) == rows, "the export text parses back to the rows");

  if (!rows.empty()) {
    fuzz::checkTable(rows);
    std::string table;
    report::Table(result->size(), result->lineRows()).write([&table](std::string_view piece) {
      table += piece;
    });
    require(table == report::formatTable(rows), "the same table of lines as of cells");
  }
  return 0;
}
