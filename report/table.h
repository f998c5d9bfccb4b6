#pragma once
// The aligned text table that a run prints of its rows.

#include <ostream>
#include <string>

#include "conversion/rows.h"

namespace report {

/// Writes the aligned table of `rows` to `out`: one line per row, cells padded to their
/// column's width in UTF-16 code units and separated by " | ", a divider line after the first
/// row, no line feed after the last line. A column is right-aligned when every cell below the
/// first row is numeric (cell.h); missing cells of short rows count as empty.
/// Throws std::invalid_argument naming `rows` when `rows` is empty; nothing is written then.
void writeTable(const conversion::Rows& rows, std::ostream& out);

/// Returns the text that writeTable writes. Throws as writeTable does.
std::string formatTable(const conversion::Rows& rows);

}  // namespace report
