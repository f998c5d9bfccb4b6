#include "report/table.h"

#include <algorithm>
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
  for (std::size_t r = 0; r < count; ++r) {
    const Row& row = m_rowAt(r, scratch);
    if (row.size() > m_columns.size()) m_columns.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      Column& column = m_columns[c];
      column.width = std::max(column.width, utf16Length(row[c]));
      if (r > 0 && column.rightAligned) column.rightAligned = isNumericCell(row[c]);
    }
  }
  if (count == 1) {
    for (Column& column : m_columns) column.rightAligned = false;
  }
}

void Table::write(std::ostream& out) const {
  // Lines are gathered into large chunks: one write per chunk, not per cell or line.
  constexpr std::size_t chunkSize = std::size_t{1} << 16;
  std::string chunk;
  chunk.reserve(chunkSize);
  Row scratch;
  for (std::size_t r = 0; r < m_count; ++r) {
    if (r > 0) chunk += '\n';
    appendRow(chunk, m_rowAt(r, scratch));
    if (r == 0 && m_count > 1) {
      chunk += '\n';
      appendDivider(chunk);
    }
    if (chunk.size() >= chunkSize) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

void Table::appendRow(std::string& text, const Row& row) const {
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    if (c > 0) text += " | ";
    const std::string_view cell = c < row.size() ? row[c] : std::string_view{};
    const std::size_t padding = m_columns[c].width - utf16Length(cell);
    if (m_columns[c].rightAligned) text.append(padding, ' ');
    text += cell;
    if (!m_columns[c].rightAligned) text.append(padding, ' ');
  }
}

// Dashes fill each column and the spaces around its bars, so the divider's bars stand under
// the row lines' bars.
void Table::appendDivider(std::string& text) const {
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    const bool last = c + 1 == m_columns.size();
    text.append(m_columns[c].width + 2 - (c == 0 ? 1 : 0) - (last ? 1 : 0), '-');
    if (!last) text += '|';
  }
}

std::string formatTable(const Rows& rows) {
  std::ostringstream text;
  Table(rows.size(), [&rows](std::size_t i, Row&) -> const Row& { return rows[i]; }).write(text);
  return std::move(text).str();
}

}  // namespace report
