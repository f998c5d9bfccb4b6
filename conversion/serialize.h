#pragma once
// Turning rows back into export text.

#include <string>

#include "base/rows.h"
#include "conversion/convert.h"

namespace conversion {

/// Appends the fields of `row` to `text`, joined with tabs.
void appendRow(std::string& text, const base::Row& row);

/// Passes the text of the rows that `rows` kept to `sink` in large pieces: rows joined with
/// line feeds, no line feed after the last row, nothing at all for no rows.
void serializeRows(const Conversion& rows, const base::TextSink& sink);

/// Returns the text of `rows`, joined as above.
std::string serializeRows(const base::Rows& rows);

}  // namespace conversion
