#pragma once
// Turning rows back into export text.

#include <cstddef>
#include <string>

#include "conversion/rows.h"

namespace conversion {

/// Appends the fields of `row` to `text`, joined with tabs.
void appendRow(std::string& text, const Row& row);

/// Passes the text of `count` rows to `sink` in large pieces: rows joined with line feeds, no
/// line feed after the last row, nothing at all for no rows.
void serializeRows(std::size_t count, const RowAt& rowAt, const TextSink& sink);

/// Returns the text of `rows`, as serializeRows joins it.
std::string serializeRows(const Rows& rows);

}  // namespace conversion
