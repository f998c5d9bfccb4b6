#include "conversion/convert.h"

#include <algorithm>
#include <utility>

#include "conversion/constants.h"
#include "conversion/filter.h"
#include "conversion/parse.h"
#include "conversion/patch.h"
#include "conversion/utf8.h"

namespace conversion {

Conversion::Conversion(std::vector<std::string_view> lines, std::size_t firstDataRow,
                       Columns columns)
    : m_lines(std::move(lines)), m_firstDataRow(firstDataRow), m_columns(columns) {}

Row& Conversion::rowAt(std::size_t index, Row& row) const {
  parseRow(m_lines[index], row);
  if (index >= m_firstDataRow) patchRow(row, m_columns);
  return row;
}

RowAt Conversion::rows() const {
  return [this](std::size_t index, Row& scratch) -> const Row& { return rowAt(index, scratch); };
}

Conversion convertExport(std::string_view text) {
  checkUtf8(text);

  Row row;
  std::size_t start = 0;
  parseRow(nextLine(text, start), row);
  const Columns columns = findColumns(row);
  const std::size_t firstDataLine = findFirstRow(text);

  // Deciding needs no field past the last of the three columns (and two for a short row).
  const std::size_t neededFields =
      std::max({columns.customer, columns.employee, columns.type, minFields - 1}) + 1;

  // Lines are decided one by one; only the kept ones are remembered.
  std::vector<std::string_view> kept;
  std::size_t keptBeforeData = 0;
  start = 0;
  for (std::size_t line = 0; start != text.npos; ++line) {
    const std::string_view lineText = nextLine(text, start);
    parseRow(lineText, row, neededFields);
    if (isShortRow(row)) continue;
    if (line < firstDataLine) {
      ++keptBeforeData;
    } else {
      requireColumns(row, line + 1, columns);
      if (isFilledRow(row, columns)) continue;
    }
    kept.push_back(lineText);
  }
  return Conversion(std::move(kept), keptBeforeData, columns);
}

}  // namespace conversion
