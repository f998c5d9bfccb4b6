#pragma once
// One conversion of a whole export text, without any I/O.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/large_block.h"
#include "base/rows.h"
#include "conversion/locate.h"
#include "conversion/patch.h"

namespace conversion {

/// The rows that a conversion keeps. Each is remembered by its input line and, for a data row,
/// the screen values its type chose: a large export never holds a view of every field at once,
/// and no later pass cuts a line to decide it again.
class Conversion {
 public:
  /// A kept line, and the values of its screen columns; null for a row above the data rows,
  /// which stays as it is.
  struct KeptLine {
    std::string_view text;
    const ScreenValues* values;
  };
  using Lines = std::vector<KeptLine, base::LargeBlockAllocator<KeptLine>>;

  Conversion(Lines lines, Columns columns);

  /// Returns the number of rows kept.
  std::size_t size() const { return m_lines.size(); }

  /// Returns kept row `index` as converted: its input line, with the screen values in place of
  /// its screen fields. The views are of the input text and of constants.
  base::LineRow rowAt(std::size_t index) const;

  /// Returns rowAt as a LineRowAt for this conversion, which must outlive it.
  base::LineRowAt rows() const;

 private:
  Lines m_lines;
  Columns m_columns;
};

/// Converts the export `text`: checks that it is UTF-8, finds the first data row and the
/// columns, drops short rows and, among the data rows, those that need no patching.
/// The result views `text`, which must outlive it. Throws std::runtime_error for invalid UTF-8
/// or a missing column identifier, std::out_of_range for a data row that lacks a column.
Conversion convertExport(std::string_view text);

}  // namespace conversion
