#pragma once
// What the fuzz targets check beyond the reference: the shape of a table.

#include <cstddef>
#include <string_view>

namespace fuzz {

/// Aborts unless `table`, the table of `rows` rows (valid UTF-8), has one line per row plus a
/// divider after the first when there are more, every line of the same UTF-16 length, and a
/// bar with a space either side at the divider's bar positions on every line.
void checkTable(std::string_view table, std::size_t rows);

/// Aborts with `what` on standard error when `condition` is false.
void require(bool condition, const char* what);

}  // namespace fuzz
