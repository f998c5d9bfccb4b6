#pragma once
// The rows of an export: fields are views into the text they were parsed from.

#include <string_view>
#include <vector>

namespace conversion {

/// One line of the export, cut at its tabs. Fields view the input text or constants.
using Row = std::vector<std::string_view>;

/// The lines of an export, in input order. Rows may differ in length.
using Rows = std::vector<Row>;

}  // namespace conversion
