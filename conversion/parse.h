#pragma once
// Cutting the export text into rows and fields.

#include <string_view>

#include "conversion/rows.h"

namespace conversion {

/// Returns the rows of `text`: one per line (cut at every line feed, so a final line feed gives
/// a last, empty line), each line cut at every tab with its last field discarded. A line
/// without a tab therefore gives a row without fields. Fields are views into `text`.
Rows parseRows(std::string_view text);

}  // namespace conversion
