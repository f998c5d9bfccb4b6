#pragma once
// One conversion of a whole export text, without any I/O.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block.h"
#include "base/rows.h"
#include "conversion/locate.h"

namespace conversion {

/// The rows that a conversion keeps. Each is remembered by its input line alone and cut again
/// when asked for, so that a large export never holds a view of every field at once.
class Conversion {
 public:
  /// Kept lines, in input order: one for every row of a large export that is kept.
  using Lines = std::vector<std::string_view, base::LargeBlockAllocator<std::string_view>>;

  Conversion(Lines lines, std::size_t firstDataRow, Columns columns);

  /// Returns the number of rows kept.
  std::size_t size() const { return m_lines.size(); }

  /// Fills `row` with kept row `index` as converted: its fields view the input text, and the
  /// patch's values view constants. Returns `row`.
  base::Row& rowAt(std::size_t index, base::Row& row) const;

  /// Returns kept row `index` as converted, as its input line with the patch's values in place
  /// of its screen fields. `scratch` is for cutting the line.
  base::LineRow lineRowAt(std::size_t index, base::Row& scratch) const;

  /// Returns lineRowAt as a LineRowAt for this conversion, which must outlive it.
  base::LineRowAt lineRows() const;

  /// Appends kept row `index` as the output has it, its fields joined with tabs, to `text`.
  /// The line's text is copied in runs, not field by field. `scratch` is for cutting the line.
  void appendText(std::size_t index, std::string& text, base::Row& scratch) const;

 private:
  Lines m_lines;
  std::size_t m_firstDataRow;  // kept lines from here on are patched
  Columns m_columns;
};

/// Converts the export `text`: checks that it is UTF-8, finds the first data row and the
/// columns, drops short rows and, among the data rows, those that need no patching.
/// The result views `text`, which must outlive it. Throws std::runtime_error for invalid UTF-8
/// or a missing column identifier, std::out_of_range for a data row that lacks a column.
Conversion convertExport(std::string_view text);

}  // namespace conversion
