#pragma once
// Turning the kept rows back into export text.

#include <string>

#include "base/rows.h"
#include "conversion/convert.h"

namespace conversion {

/// Appends the fields of `row` to `text`, joined with tabs: its line up to its last tab, with
/// the replacements' text in place of the fields they name.
void appendRow(std::string& text, const base::LineRow& row);

/// Passes the text of the rows that `rows` kept to `sink` in large pieces: rows joined with
/// line feeds, no line feed after the last row, nothing at all for no rows.
void serializeRows(const Conversion& rows, const base::TextSink& sink);

}  // namespace conversion
