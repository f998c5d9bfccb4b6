#pragma once
// Finding the header row and the three columns of interest.

#include <cstddef>
#include <string_view>

#include "conversion/rows.h"

namespace conversion {

/// Indices of the three columns that the conversion reads and writes.
struct Columns {
  std::size_t customer;  ///< customer-screen column
  std::size_t employee;  ///< employee-screen column
  std::size_t type;      ///< screen-type column
};

/// Returns the position just after the first row whose first field is the header heading, or
/// 0 when no row has it. Rows without fields are not the header row and are passed over.
std::size_t findFirstRow(const Rows& rows);

/// Returns the index of the first field of row 0 equal to `id`.
/// Throws std::runtime_error naming `id` when row 0 has no such field (or there is no row 0).
std::size_t findColumn(const Rows& rows, std::string_view id);

/// Returns the customer-screen, employee-screen and screen-type columns, found in that order.
/// Throws as findColumn does.
Columns findColumns(const Rows& rows);

}  // namespace conversion
