#include "conversion/convert.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <utility>

#include "base/lines.h"
#include "base/utf8.h"
#include "conversion/constants.h"
#include "conversion/filter.h"
#include "conversion/patch.h"

namespace conversion {
namespace {

// The fields needed to decide on a row, patch it, or tell that it is short.
std::size_t decidingFields(const Columns& columns) {
  return std::max({columns.customer, columns.employee, columns.type, minFields - 1}) + 1;
}

}  // namespace

Conversion::Conversion(Lines lines, std::size_t firstDataRow, Columns columns)
    : m_lines(std::move(lines)), m_firstDataRow(firstDataRow), m_columns(columns) {}

base::Row& Conversion::rowAt(std::size_t index, base::Row& row) const {
  base::parseRow(m_lines[index], row);
  if (index >= m_firstDataRow) patchRow(row, m_columns);
  return row;
}

base::LineRow Conversion::lineRowAt(std::size_t index, base::Row& scratch) const {
  base::LineRow row{m_lines[index]};
  if (index >= m_firstDataRow) {
    base::parseRow(row.line, scratch, decidingFields(m_columns));
    const ScreenValues values = screenValuesFor(scratch[m_columns.type]);
    row.replaced = {{{m_columns.customer, values.customer}, {m_columns.employee, values.employee}}};
  }
  return row;
}

base::LineRowAt Conversion::lineRows() const {
  return [this](std::size_t index, base::Row& scratch) { return lineRowAt(index, scratch); };
}

void Conversion::appendText(std::size_t index, std::string& text, base::Row& scratch) const {
  const std::string_view line = m_lines[index];
  if (index >= m_firstDataRow) {
    base::parseRow(line, scratch, decidingFields(m_columns));
    appendPatchedLine(text, line, scratch, m_columns);
  } else {
    // A kept line has at least two tabs; the text after the last one is not part of the row.
    text += line.substr(0, line.rfind(base::fieldSeparator));
  }
}

namespace {

// Chooses the rows to keep. Bytes that are not UTF-8 do it no harm: lines and fields are cut at
// ASCII bytes, which never occur inside a multi-byte character.
Conversion selectRows(std::string_view text) {
  base::Row row;
  std::size_t start = 0;
  base::parseRow(base::nextLine(text, start), row);
  const Columns columns = findColumns(row);
  const std::size_t firstDataLine = findFirstRow(text);

  const std::size_t neededFields = decidingFields(columns);

  // Lines are decided one by one; only the kept ones are remembered.
  Conversion::Lines kept;
  std::size_t keptBeforeData = 0;
  start = 0;
  for (std::size_t line = 0; start != text.npos; ++line) {
    const std::string_view lineText = base::nextLine(text, start);
    base::parseRow(lineText, row, neededFields);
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

// From this size on, the text is checked on a thread of its own while the rows are chosen.
constexpr std::size_t concurrentCheckBytes = std::size_t{1} << 20;

}  // namespace

Conversion convertExport(std::string_view text) {
  if (text.size() < concurrentCheckBytes) {
    base::checkUtf8(text);
    return selectRows(text);
  }
  // Where no thread can be started, the check runs when its result is asked for.
  auto check = std::async(std::launch::async | std::launch::deferred, base::checkUtf8, text);
  std::optional<Conversion> result;
  std::exception_ptr error;
  try {
    result.emplace(selectRows(text));
  } catch (...) {
    error = std::current_exception();
  }
  check.get();  // text that is not UTF-8 is reported as such, whatever else is wrong with it
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace conversion
