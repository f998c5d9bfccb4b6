#pragma once
// Deciding which rows need no patching and leave the result.

#include <cstddef>

#include "base/rows.h"
#include "conversion/locate.h"

namespace conversion {

/// Returns true when `row` has fewer fields than a kept row needs.
bool isShortRow(const base::Row& row);

/// Throws std::out_of_range naming the 1-based `line`, the column and the row's width when
/// `row` lacks one of the three columns.
void requireColumns(const base::Row& row, std::size_t line, const Columns& columns);

/// Returns true when the data row `row` already carries screen values and so leaves the result:
/// a value in either screen column, except "n.v.t." in both with a type other than "n.v.t.".
/// `row` must have all three columns.
bool isFilledRow(const base::Row& row, const Columns& columns);

}  // namespace conversion
