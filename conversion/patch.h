#pragma once
// The values that fill the two screen columns of a data row, by its screen type.

#include <string_view>

namespace conversion {

/// The values written to the two screen columns of a row.
struct ScreenValues {
  std::string_view customer;
  std::string_view employee;
};

/// Returns the screen values for the screen type `type`, matched exactly and case-sensitively;
/// "#####" in both for a type the table does not know. The values, and the views they hold,
/// are static constants.
const ScreenValues& screenValuesFor(std::string_view type);

}  // namespace conversion
