#include "conversion/convert.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "base/lines.h"
#include "base/utf8.h"
#include "conversion/constants.h"
#include "conversion/errors.h"
#include "conversion/filter.h"
#include "conversion/patch.h"

namespace conversion {

Plan::Plan(std::size_t firstDataLine, Columns columns)
    : m_firstDataLine(firstDataLine),
      m_columns(columns),
      m_neededFields(std::max({columns.customer, columns.employee, columns.type, minFields - 1}) +
                     1) {}

bool Plan::decide(std::size_t line, std::string_view text, base::Row& fields, base::LineRow& row,
                  std::exception_ptr& fault) const {
  base::parseRow(text, fields, m_neededFields);
  if (isShortRow(fields)) return false;
  row = {text};
  if (line < m_firstDataLine) return true;  // rows above the data rows stay as they are
  if (const auto missing = findMissingColumn(fields, m_columns)) {
    fault = missingField(line + 1, missing->column, missing->id, fields.size());
    return false;
  }
  if (isFilledRow(fields, m_columns)) return false;
  // The type is read before either screen column is written.
  const ScreenValues& values = screenValuesFor(fields[m_columns.type]);
  row.replaced = {{{m_columns.customer, values.customer}, {m_columns.employee, values.employee}}};
  return true;
}

Plan convertLines(base::LineReader& lines, const KeepRow& keep, Utf8 utf8,
                  const std::stop_token& stop) {
  const std::size_t firstDataLine = findFirstRow(lines);
  lines.rewind();

  // A fault of the rules is thrown after the last line, unless a line that is not UTF-8 comes
  // first: that one is told, wherever it stands. Lines and fields are cut at ASCII bytes, which
  // never occur inside a multi-byte character, so each line is checked on its own.
  std::exception_ptr fault;
  std::optional<Plan> plan;
  base::Row fields;
  base::LineRow row;
  std::string_view text;
  for (std::size_t line = 0; !stop.stop_requested() && lines.next(text); ++line) {
    if (utf8 == Utf8::check) {
      if (const auto bad = base::findInvalidUtf8(text)) throwInvalidUtf8(line + 1, *bad + 1);
    }
    if (fault) continue;
    if (!plan) {
      base::parseRow(text, fields);
      std::string_view missing;
      if (const std::optional<Columns> columns = findColumns(fields, missing)) {
        plan.emplace(firstDataLine, *columns);
      } else {
        fault = columnNotFound(missing);
      }
    }
    const bool kept = plan && plan->decide(line, text, fields, row, fault);
    if (fault) {
      if (utf8 == Utf8::check) continue;  // to the end: a later line may not be UTF-8
      break;
    }
    if (kept) keep(row);
  }
  if (fault) std::rethrow_exception(fault);
  if (!plan) return Plan(firstDataLine, {});  // stopped before the first line: a moot plan
  return *plan;
}

std::size_t convertAgain(const Plan& plan, base::LineReader& lines, std::size_t firstLine,
                         std::size_t rows, const KeepRow& keep) {
  base::Row fields;
  base::LineRow row;
  std::string_view text;
  std::size_t kept = 0;
  std::exception_ptr fault;
  for (std::size_t line = firstLine; kept < rows && lines.next(text); ++line) {
    if (plan.decide(line, text, fields, row, fault)) {
      keep(row);
      ++kept;
    }
    if (fault) std::rethrow_exception(fault);
  }
  return kept;
}

}  // namespace conversion
