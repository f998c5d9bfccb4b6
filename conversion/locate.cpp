#include "conversion/locate.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/lines.h"
#include "conversion/constants.h"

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

std::size_t findColumn(const base::Row& ids, std::string_view id) {
  if (const auto it = std::ranges::find(ids, id); it != ids.end()) {
    return static_cast<std::size_t>(it - ids.begin());
  }
  // Falling back to some column would overwrite real data with patch values.
  throw std::runtime_error("column \"" + std::string(id) + "\" not found in line 1");
}

Columns findColumns(const base::Row& ids) {
  const std::size_t customer = findColumn(ids, customerScreenId);
  const std::size_t employee = findColumn(ids, employeeScreenId);
  return {customer, employee, findColumn(ids, screenTypeId)};
}

}  // namespace conversion
