#include "conversion/locate.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "conversion/constants.h"

namespace conversion {

std::size_t findFirstRow(const Rows& rows) {
  const auto header = std::ranges::find_if(
      rows, [](const Row& row) { return !row.empty() && row.front() == headerHeading; });
  return header == rows.end() ? 0 : static_cast<std::size_t>(header - rows.begin()) + 1;
}

std::size_t findColumn(const Rows& rows, std::string_view id) {
  if (!rows.empty()) {
    const Row& ids = rows.front();
    if (const auto it = std::ranges::find(ids, id); it != ids.end()) {
      return static_cast<std::size_t>(it - ids.begin());
    }
  }
  // Falling back to some column would overwrite real data with patch values.
  throw std::runtime_error("column \"" + std::string(id) + "\" not found in line 1");
}

Columns findColumns(const Rows& rows) {
  const std::size_t customer = findColumn(rows, customerScreenId);
  const std::size_t employee = findColumn(rows, employeeScreenId);
  return {customer, employee, findColumn(rows, screenTypeId)};
}

}  // namespace conversion
