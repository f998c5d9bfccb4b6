#include "conversion/filter.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion/constants.h"

namespace conversion {
namespace {

void requireField(const base::Row& row, std::size_t line, std::size_t column, std::string_view id) {
  if (column < row.size()) return;
  throw std::out_of_range("line " + std::to_string(line) + ": no field " +
                          std::to_string(column + 1) + " for column \"" + std::string(id) +
                          "\" (the row has " + std::to_string(row.size()) + " fields)");
}

}  // namespace

bool isShortRow(const base::Row& row) { return row.size() < minFields; }

void requireColumns(const base::Row& row, std::size_t line, const Columns& columns) {
  requireField(row, line, columns.customer, customerScreenId);
  requireField(row, line, columns.employee, employeeScreenId);
  requireField(row, line, columns.type, screenTypeId);
}

bool isFilledRow(const base::Row& row, const Columns& columns) {
  const std::string_view customer = row[columns.customer];
  const std::string_view employee = row[columns.employee];
  const std::string_view type = row[columns.type];
  // Marked not applicable although a type is given: the marks are stale, patch again.
  if (customer == notApplicable && employee == notApplicable && type != notApplicable) {
    return false;
  }
  return !customer.empty() || !employee.empty();
}

}  // namespace conversion
