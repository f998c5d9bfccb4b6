#pragma once
// Turning rows back into export text.

#include <string>

#include "conversion/rows.h"

namespace conversion {

/// Returns the fields of each row joined with tabs and the rows joined with line feeds, with no
/// line feed after the last row; empty for no rows.
std::string serializeRows(const Rows& rows);

}  // namespace conversion
