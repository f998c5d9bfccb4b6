#include "conversion/locate.h"

#include <algorithm>

#include "base/lines.h"
#include "conversion/constants.h"
#include "conversion/errors.h"

namespace conversion {

std::size_t findFirstRow(std::string_view text) {
  std::size_t line = 0;
  for (std::size_t start = 0; start != text.npos; ++line) {
    // The first field is the heading exactly when a tab ends it.
    const std::string_view rest = base::nextLine(text, start);
    if (rest.starts_with(headerHeading) &&
        rest.substr(headerHeading.size()).starts_with(base::fieldSeparator)) {
      return line + 1;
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
