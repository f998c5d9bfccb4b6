#pragma once
// Cutting the export text into lines, and lines into fields.

#include <cstddef>
#include <limits>
#include <string_view>

#include "base/rows.h"

namespace base {

/// Returns the line of `text` that begins at `start`, without its line feed, and moves `start`
/// to the next line, or to npos after the last one. A final line feed is followed by one more,
/// empty line; so is an empty text.
std::string_view nextLine(std::string_view text, std::size_t& start);

/// Replaces the fields of `row` with those of `line`: the line cut at every tab, with the last
/// field (after the last tab) discarded. A line without a tab gives no fields. Stops after
/// `maxFields` fields, for a caller that needs no more.
void parseRow(std::string_view line, Row& row,
              std::size_t maxFields = std::numeric_limits<std::size_t>::max());

/// Returns the rows of all lines of `text`, as parseRow cuts them. Fields view `text`.
Rows parseRows(std::string_view text);

}  // namespace base
