#pragma once
// What the fuzz targets check, and how they cut their inputs.

#include <string_view>

#include "base/rows.h"

namespace fuzz {

/// Lays out `rows` (not empty, valid UTF-8) and aborts unless the table has one line per row
/// plus a divider after the first when there are more, every line of the same UTF-16 length,
/// and a bar with a space either side at the divider's bar positions on every line.
void checkTable(const base::Rows& rows);

/// Returns `text` cut at every line feed and then at every tab, keeping every field: no rows
/// for an empty text.
base::Rows splitCompletely(std::string_view text);

/// Aborts with `what` on standard error when `condition` is false.
void require(bool condition, const char* what);

}  // namespace fuzz
