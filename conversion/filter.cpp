#include "conversion/filter.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "conversion/constants.h"

namespace conversion {
namespace {

void requireField(const Row& row, std::size_t line, std::size_t column, std::string_view id) {
  if (column < row.size()) return;
  throw std::out_of_range("line " + std::to_string(line) + ": no field " +
                          std::to_string(column + 1) + " for column \"" + std::string(id) +
                          "\" (the row has " + std::to_string(row.size()) + " fields)");
}

}  // namespace

bool isShortRow(const Row& row) { return row.size() < minFields; }

bool isFilledRow(const Row& row, const Columns& columns) {
  const std::string_view customer = row[columns.customer];
  const std::string_view employee = row[columns.employee];
  const std::string_view type = row[columns.type];
  // Marked not applicable although a type is given: the marks are stale, patch again.
  if (customer == notApplicable && employee == notApplicable && type != notApplicable) {
    return false;
  }
  return !customer.empty() || !employee.empty();
}

std::size_t dropRows(Rows& rows, std::size_t firstDataRow, const Columns& columns) {
  std::size_t kept = 0;
  std::size_t keptBeforeData = 0;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    Row& row = rows[position];
    if (isShortRow(row)) continue;
    if (position >= firstDataRow) {
      const std::size_t line = position + 1;
      requireField(row, line, columns.customer, customerScreenId);
      requireField(row, line, columns.employee, employeeScreenId);
      requireField(row, line, columns.type, screenTypeId);
      if (isFilledRow(row, columns)) continue;
    } else {
      ++keptBeforeData;
    }
    if (kept != position) rows[kept] = std::move(row);
    ++kept;
  }
  rows.resize(kept);
  return keptBeforeData;
}

}  // namespace conversion
