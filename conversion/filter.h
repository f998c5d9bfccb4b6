#pragma once
// Deciding which rows need no patching and leave the result.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/rows.h"
#include "conversion/locate.h"

namespace conversion {

/// Returns true when `row` has fewer fields than a kept row needs.
bool isShortRow(const base::Row& row);

/// A column that a data row lacks: its index and its identifier.
struct MissingColumn {
  std::size_t column;
  std::string_view id;
};

/// Returns the first of the three columns, in the order customer, employee, type, that `row`
/// lacks; nothing when it has all three.
std::optional<MissingColumn> findMissingColumn(const base::Row& row, const Columns& columns);

/// Returns true when the data row `row` already carries screen values and so leaves the result:
/// a value in either screen column, except "n.v.t." in both with a type other than "n.v.t.".
/// `row` must have all three columns.
bool isFilledRow(const base::Row& row, const Columns& columns);

}  // namespace conversion
