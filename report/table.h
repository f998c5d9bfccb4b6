#pragma once
// The aligned text table that a run prints of its rows.

#include <cstddef>
#include <vector>

#include "base/rows.h"

namespace report {

/// The aligned table of some rows: one line per row, cells padded to their column's width in
/// UTF-16 code units and separated by " | ", a divider line after the first row. A column is
/// right-aligned when every cell below the first row is numeric (cell.h); missing cells of
/// short rows count as empty.
class Table {
 public:
  /// Measures the `count` rows that `rowAt` gives; `rowAt` must outlive the table. Each row's
  /// line is cut and its cells measured in one pass. Large tables are measured and written on
  /// several threads, which call `rowAt` at once. Throws std::invalid_argument naming `rows`
  /// when `count` is 0.
  Table(std::size_t count, base::LineRowAt rowAt);

  /// Throws as the constructor does when `count` is 0: a table has a row at least. Lets a
  /// caller know before it measures anything.
  static void requireRows(std::size_t count);

  /// Passes the table to `out` in large pieces, with no line feed after the last line.
  void write(const base::TextSink& out) const;

 private:
  struct Column {
    std::size_t width = 1;
    bool rightAligned = true;
  };
  struct Layout {
    std::vector<Column> columns;
    std::size_t maxExtraBytes = 0;  // bytes beyond one per UTF-16 unit, in the worst row
  };

  Layout measureRows(std::size_t begin, std::size_t end) const;
  char* writeRows(char* to, std::size_t begin, std::size_t end) const;
  char* writeRow(char* to, const base::LineRow& row) const;
  char* writeDivider(char* to) const;

  std::size_t m_count;
  base::LineRowAt m_rowAt;
  std::vector<Column> m_columns;
  std::size_t m_maxLineBytes = 0;  // no row's line, with its line feed, is longer
};

}  // namespace report
