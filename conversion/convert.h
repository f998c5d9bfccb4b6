#pragma once
// One conversion of an export, line by line as it is read, without any other I/O.

#include <functional>

#include "base/line_reader.h"
#include "base/rows.h"

namespace conversion {

/// Receives a kept row as converted: its input line, with the screen values in place of its
/// screen fields (views of constants). The line's view is valid during the call only.
using KeepRow = std::function<void(const base::LineRow& row)>;

/// Converts the export that `lines` gives, as it reads it: finds the first data row and the
/// columns, drops short rows and, among the data rows, those that need no patching, and passes
/// each kept row to `keep`, in order. The lines are read twice where the header row is not in
/// the reader's first chunk: once to find it, once to convert.
///
/// Throws only once every line has been read, so that text that is not UTF-8 is told as such
/// whatever else is wrong with it: std::runtime_error for invalid UTF-8 or a missing column
/// identifier, std::out_of_range for a data row that lacks a column. Rows passed to `keep`
/// before such an error are no conversion: the caller lets them go. What `keep` or the reader
/// throws passes through at once.
void convertLines(base::LineReader& lines, const KeepRow& keep);

}  // namespace conversion
