#include "conversion/convert.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/lines.h"
#include "base/utf8.h"
#include "conversion/constants.h"
#include "conversion/errors.h"
#include "conversion/filter.h"
#include "conversion/locate.h"
#include "conversion/patch.h"

namespace conversion {

namespace {

// The fields needed to decide on a row, patch it, or tell that it is short.
std::size_t decidingFields(const Columns& columns) {
  return std::max({columns.customer, columns.employee, columns.type, minFields - 1}) + 1;
}

}  // namespace

void convertLines(base::LineReader& lines, const KeepRow& keep) {
  const std::size_t firstDataLine = findFirstRow(lines);
  lines.rewind();

  // A fault of the rules is thrown after the last line, unless a line that is not UTF-8 comes
  // first: that one is told, wherever it stands. Lines and fields are cut at ASCII bytes, which
  // never occur inside a multi-byte character, so each line is checked on its own.
  std::exception_ptr fault;
  std::optional<Columns> columns;
  std::size_t neededFields = 0;
  base::Row row;
  std::string_view text;
  for (std::size_t line = 0; lines.next(text); ++line) {
    if (const auto bad = base::findInvalidUtf8(text)) throwInvalidUtf8(line + 1, *bad + 1);
    if (fault) continue;
    base::LineRow kept{text};
    try {
      if (!columns) {
        base::parseRow(text, row);
        columns = findColumns(row);
        neededFields = decidingFields(*columns);
      }
      base::parseRow(text, row, neededFields);
      if (isShortRow(row)) continue;
      if (line >= firstDataLine) {
        if (const auto missing = findMissingColumn(row, *columns)) {
          throwMissingField(line + 1, missing->column, missing->id, row.size());
        }
        if (isFilledRow(row, *columns)) continue;
        // The type is read before either screen column is written.
        const ScreenValues& values = screenValuesFor(row[columns->type]);
        kept.replaced = {{{columns->customer, values.customer},
                          {columns->employee, values.employee}}};
      }
    } catch (const std::runtime_error&) {  // a missing column identifier
      fault = std::current_exception();
      continue;
    } catch (const std::out_of_range&) {  // a data row too short
      fault = std::current_exception();
      continue;
    }
    keep(kept);
  }
  if (fault) std::rethrow_exception(fault);
}

}  // namespace conversion
