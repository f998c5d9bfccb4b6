#include "conversion/locate.h"

#include <algorithm>

#include "conversion/constants.h"
#include "conversion/errors.h"

namespace conversion {

std::size_t findFirstRow(base::LineReader& lines) {
  std::string_view line;
  while (lines.next(line)) {
    // The first field is the heading exactly when a tab ends it.
    if (line.starts_with(headerHeading) &&
        line.substr(headerHeading.size()).starts_with(base::fieldSeparator)) {
      return lines.linesGiven();
    }
  }
  return 0;
}

std::optional<std::size_t> findColumn(const base::Row& ids, std::string_view id) {
  if (const auto it = std::ranges::find(ids, id); it != ids.end()) {
    return static_cast<std::size_t>(it - ids.begin());
  }
  return std::nullopt;
}

Columns findColumns(const base::Row& ids) {
  // Falling back to some column would overwrite real data with patch values.
  const auto column = [&ids](std::string_view id) {
    const std::optional<std::size_t> found = findColumn(ids, id);
    if (!found) throwColumnNotFound(id);
    return *found;
  };
  const std::size_t customer = column(customerScreenId);
  const std::size_t employee = column(employeeScreenId);
  return {customer, employee, column(screenTypeId)};
}

}  // namespace conversion
