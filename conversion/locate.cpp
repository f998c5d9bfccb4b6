/*
 * Finds the header, then the columns. findFirstRow consumes lines up to and including the heading
 * line, so the reader goes on with the line after it; findColumns searches an identifier row, and
 * its one-argument form turns a miss into an exception.
 */
#include "conversion/locate.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "conversion/constants.h"
#include "conversion/errors.h"

namespace conversion {

std::size_t findFirstRow(base::LineReader& lines) {
  std::string_view line;
  while (lines.next(line)) {
    // The first field is the heading exactly when a tab ends it.
    if (line.starts_with(headerHeading) &&
        line.substr(headerHeading.size()).starts_with(base::fieldSeparator)) {
      // The count includes the heading line itself: a heading at index 2 gives 3, the index of the
      // next line.
      return lines.linesGiven();
    }
  }
  // Not to be confused with a find, which gives at least 1.
  return 0;
}

std::optional<std::size_t> findColumn(const base::Row& ids, std::string_view id) {
  if (const auto it = std::ranges::find(ids, id); it != ids.end()) {
    return static_cast<std::size_t>(it - ids.begin());
  }
  return std::nullopt;
}

// Falling back to some column would overwrite real data with patch values.
std::optional<Columns> findColumns(const base::Row& ids, std::string_view& missing) {
  Columns columns{};
  // Each identifier is paired with the field it fills; the order of the pairs decides which
  // missing one is reported.
  for (const auto& [id, column] : {std::pair{customerScreenId, &columns.customer},
                                   std::pair{employeeScreenId, &columns.employee},
                                   std::pair{screenTypeId, &columns.type}}) {
    const std::optional<std::size_t> found = findColumn(ids, id);
    if (!found) {
      missing = id;
      return std::nullopt;
    }
    *column = *found;
  }
  return columns;
}

Columns findColumns(const base::Row& ids) {
  std::string_view missing;
  const std::optional<Columns> columns = findColumns(ids, missing);
  if (!columns) std::rethrow_exception(columnNotFound(missing));
  return *columns;
}

}  // namespace conversion
