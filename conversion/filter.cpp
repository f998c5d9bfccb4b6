/*
 * Tests one row at a time, without changing it, by its field count, its reach and its screen
 * values. isFilledRow indexes the row unchecked, so findMissingColumn must have found nothing for
 * it first.
 */
#include "conversion/filter.h"

#include "conversion/constants.h"

namespace conversion {

bool isShortRow(const base::Row& row) { return row.size() < minFields; }

std::optional<MissingColumn> findMissingColumn(const base::Row& row, const Columns& columns) {
  for (const MissingColumn column : {MissingColumn{columns.customer, customerScreenId},
                                     MissingColumn{columns.employee, employeeScreenId},
                                     MissingColumn{columns.type, screenTypeId}}) {
    // Indices count from 0: a row of 5 fields has column 4 but lacks column 5.
    if (column.column >= row.size()) return column;
  }
  return std::nullopt;
}

bool isFilledRow(const base::Row& row, const Columns& columns) {
  const std::string_view customer = row[columns.customer];
  const std::string_view employee = row[columns.employee];
  const std::string_view type = row[columns.type];
  // Marked not applicable although a type is given: the marks are stale, patch again.
  if (customer == notApplicable && employee == notApplicable && type != notApplicable) {
    return false;
  }
  // One value is enough, and "n.v.t." counts as one.
  return !customer.empty() || !employee.empty();
}

}  // namespace conversion
