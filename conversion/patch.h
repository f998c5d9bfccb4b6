#pragma once
// Filling the two screen columns of the data rows from their screen type.

#include <cstddef>
#include <string_view>

#include "conversion/locate.h"
#include "conversion/rows.h"

namespace conversion {

/// The values written to the two screen columns of a row.
struct ScreenValues {
  std::string_view customer;
  std::string_view employee;
};

/// Returns the screen values for the screen type `type`, matched exactly and case-sensitively;
/// "#####" in both for a type the table does not know. The views are of static constants.
ScreenValues screenValuesFor(std::string_view type);

/// Fills the screen columns of every row from `firstDataRow` on from its screen type. The type
/// is read before either column is written, so a type column that is also a screen column
/// selects by its old value; the employee value is written last.
/// Throws std::out_of_range when a row lacks one of the columns.
void patchRows(Rows& rows, std::size_t firstDataRow, const Columns& columns);

}  // namespace conversion
