#pragma once
// The aligned text table that a run prints of its rows, measured as the rows pass and written
// as they pass again.

#include <cstddef>
#include <memory>
#include <vector>

#include "base/buffer.h"
#include "base/rows.h"

namespace report {

/// The layout of an aligned table: one line per row, cells padded to their column's width in
/// UTF-16 code units and separated by " | ", a divider line after the first row. A column is
/// right-aligned when every cell below the first row is numeric (cell.h); missing cells of
/// short rows count as empty. The widths need every row, so a table is measured in one pass
/// over its rows and written in a second (Writer); it holds no row.
class Table {
 public:
  /// Measures `row`, the table's next row.
  void measure(const base::LineRow& row);

  /// Takes in the measures of `later`, a table measured over the rows that follow this one's:
  /// the measures are then those of all the rows measured here, whatever the split.
  void merge(const Table& later);

  bool operator==(const Table&) const = default;

  /// Returns the number of rows measured.
  std::size_t rows() const { return m_rows; }

  /// Throws std::invalid_argument naming `rows` when `count` is 0: a table has a row at least.
  static void requireRows(std::size_t count);

  /// Returns the most bytes that a row's line of the measured table takes, with a line feed.
  std::size_t maxLineBytes() const;

  /// How many bytes a Writer holds before it passes them on, unless told otherwise.
  static constexpr std::size_t pieceBytes = std::size_t{64} << 10;

  /// Writes a measured table: given the same rows again, in the same order, it passes their
  /// lines to `out` in large pieces, with no line feed after the last line.
  class Writer {
   public:
    /// Writes from the first row on (restartAt goes on elsewhere), passing on a piece of
    /// `bytesPerPiece` or more at a time. Throws as requireRows does for a table of no rows.
    explicit Writer(const Table& table, base::TextSink out,
                    std::size_t bytesPerPiece = Table::pieceBytes);
    /// Writes the line of `row`, the table's next row (after the first, the divider before it),
    /// and returns true; returns false, and writes nothing, where the row does not fit what
    /// was measured (more cells, a wider cell, more bytes): it is not one of the table's rows.
    [[nodiscard]] bool write(const base::LineRow& row);
    /// Passes on what is left.
    void finish();

    /// Goes on with row `row` next, which need not follow the row written last: for rows
    /// written in parts, once what was written is passed on (finish).
    void restartAt(std::size_t row) { m_written = row; }

   private:
    // Returns the end of the row's line, or null where it does not fit.
    char* writeRow(char* to, const base::LineRow& row) const;
    char* writeDivider(char* to) const;

    const Table& m_table;
    base::TextSink m_out;
    std::size_t m_pieceBytes;
    base::Buffer m_buffer;
    std::size_t m_size = 0;     // bytes in m_buffer
    std::size_t m_written = 0;  // rows written, counting from the table's first
  };

 private:
  struct Column {
    std::size_t width = 1;
    bool rightAligned = true;  // every cell below the table's first row is numeric
    bool firstNumeric = true;  // the first row's cell is: what a table before this one needs
    bool operator==(const Column&) const = default;
  };

  std::vector<Column> m_columns;
  std::size_t m_rows = 0;
  std::size_t m_maxExtraBytes = 0;  // bytes beyond one per UTF-16 unit, in the worst row
};

}  // namespace report
