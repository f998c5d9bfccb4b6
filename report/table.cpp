#include "report/table.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "report/cell.h"

namespace report {

using conversion::Row;
using conversion::Rows;

// Widths over all rows; alignment over the rows below the first. Cells missing from a short
// row are empty: no width, and numeric, so they change neither.
Table::Table(std::size_t count, conversion::RowAt rowAt)
    : m_count(count), m_rowAt(std::move(rowAt)) {
  if (count == 0) throw std::invalid_argument("rows: Must not be empty");

  Row scratch;
  std::size_t maxExtraBytes = 0;  // bytes beyond one per UTF-16 unit, in the worst row
  for (std::size_t r = 0; r < count; ++r) {
    const Row& row = m_rowAt(r, scratch);
    if (row.size() > m_columns.size()) m_columns.resize(row.size());
    std::size_t extraBytes = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
      Column& column = m_columns[c];
      const std::size_t length = utf16Length(row[c]);
      column.width = std::max(column.width, length);
      extraBytes += row[c].size() - length;
      if (r > 0 && column.rightAligned) column.rightAligned = isNumericCell(row[c]);
    }
    maxExtraBytes = std::max(maxExtraBytes, extraBytes);
  }
  if (count == 1) {
    for (Column& column : m_columns) column.rightAligned = false;
  }

  // A line has one byte per UTF-16 unit of the widths, its row's extra bytes, the separators
  // and a line feed. The divider is no longer.
  m_maxLineBytes = maxExtraBytes + 3 * m_columns.size() + 1;
  for (const Column& column : m_columns) m_maxLineBytes += column.width;
}

void Table::write(std::ostream& out) const {
  // Lines are gathered into large chunks: one write per chunk, not per cell or line. Each line
  // is written straight into the buffer, which has room for the longest possible line (the
  // divider included) as long as less than a chunk is waiting.
  constexpr std::size_t chunkSize = std::size_t{1} << 16;
  // Not initialised: the pages of an unusually long line's room are touched only if used.
  const auto buffer = std::make_unique_for_overwrite<char[]>(chunkSize + m_maxLineBytes);
  char* const begin = buffer.get();
  char* end = begin;
  auto makeRoom = [&] {
    if (static_cast<std::size_t>(end - begin) < chunkSize) return;
    out.write(begin, end - begin);
    end = begin;
  };

  Row scratch;
  for (std::size_t r = 0; r < m_count; ++r) {
    makeRoom();
    if (r > 0) *end++ = '\n';
    end = writeRow(end, m_rowAt(r, scratch));
    if (r == 0 && m_count > 1) {
      makeRoom();
      *end++ = '\n';
      end = writeDivider(end);
    }
  }
  out.write(begin, end - begin);
}

char* Table::writeRow(char* to, const Row& row) const {
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    if (c > 0) to = std::copy_n(" | ", 3, to);
    const std::string_view cell = c < row.size() ? row[c] : std::string_view{};
    const std::size_t padding = m_columns[c].width - utf16Length(cell);
    if (m_columns[c].rightAligned) to = std::fill_n(to, padding, ' ');
    to = std::copy(cell.begin(), cell.end(), to);
    if (!m_columns[c].rightAligned) to = std::fill_n(to, padding, ' ');
  }
  return to;
}

// Dashes fill each column and the spaces around its bars, so the divider's bars stand under
// the row lines' bars.
char* Table::writeDivider(char* to) const {
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    const bool last = c + 1 == m_columns.size();
    const std::size_t dashes = m_columns[c].width + 2 - (c == 0 ? 1 : 0) - (last ? 1 : 0);
    to = std::fill_n(to, dashes, '-');
    if (!last) *to++ = '|';
  }
  return to;
}

std::string formatTable(const Rows& rows) {
  std::ostringstream text;
  Table(rows.size(), [&rows](std::size_t i, Row&) -> const Row& { return rows[i]; }).write(text);
  return std::move(text).str();
}

}  // namespace report
