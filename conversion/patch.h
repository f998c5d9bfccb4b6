#pragma once
// Filling the two screen columns of the data rows from their screen type.

#include <string>
#include <string_view>

#include "base/rows.h"
#include "conversion/locate.h"

namespace conversion {

/// The values written to the two screen columns of a row.
struct ScreenValues {
  std::string_view customer;
  std::string_view employee;
};

/// Returns the screen values for the screen type `type`, matched exactly and case-sensitively;
/// "#####" in both for a type the table does not know. The views are of static constants.
ScreenValues screenValuesFor(std::string_view type);

/// Fills the two screen columns of `row` from its screen type. The type is read before either
/// column is written, so a type column that is also a screen column selects by its old value;
/// the employee value is written last. `row` must have all three columns.
void patchRow(base::Row& row, const Columns& columns);

/// Appends the fields of a data row's `line` to `text`, joined with tabs as in the line, with
/// the two screen columns filled as patchRow fills them: the text between the screen columns
/// is copied whole rather than field by field. `row` is `line` cut at least up to its last
/// column in `columns`; the two screen columns must differ.
void appendPatchedLine(std::string& text, std::string_view line, const base::Row& row,
                       const Columns& columns);

}  // namespace conversion
