#pragma once
// Dropping the rows that need no patching.

#include <cstddef>

#include "conversion/locate.h"
#include "conversion/rows.h"

namespace conversion {

/// Returns true when `row` has fewer fields than a kept row needs.
bool isShortRow(const Row& row);

/// Returns true when the data row `row` already carries screen values and so leaves the result:
/// a value in either screen column, except "n.v.t." in both with a type other than "n.v.t.".
/// `row` must have all three columns.
bool isFilledRow(const Row& row, const Columns& columns);

/// Removes short rows anywhere and filled rows from `firstDataRow` on, keeping the order of
/// the rest. `rows` are as parsed, one per input line, so positions are line numbers - 1.
/// Returns where the data rows start in the shortened list: the number of kept rows that stood
/// before `firstDataRow`.
/// Throws std::out_of_range naming the line and the column when a data row that is not short
/// lacks one of the columns; `rows` are then left in an unspecified order.
std::size_t dropRows(Rows& rows, std::size_t firstDataRow, const Columns& columns);

}  // namespace conversion
