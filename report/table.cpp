#include "report/table.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "report/cell.h"

namespace report {
namespace {

using conversion::Row;
using conversion::Rows;

struct Column {
  std::size_t width = 1;
  bool rightAligned = true;
};

// Widths over all rows; alignment over the rows below the first. Cells missing from a short
// row are empty: no width, and numeric, so they change neither.
std::vector<Column> layoutColumns(const Rows& rows) {
  std::size_t count = 0;
  for (const Row& row : rows) count = std::max(count, row.size());

  std::vector<Column> columns(count);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      Column& column = columns[c];
      column.width = std::max(column.width, utf16Length(row[c]));
      if (r > 0 && column.rightAligned) column.rightAligned = isNumericCell(row[c]);
    }
  }
  if (rows.size() == 1) {
    for (Column& column : columns) column.rightAligned = false;
  }
  return columns;
}

void appendRow(std::string& text, const Row& row, const std::vector<Column>& columns) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) text += " | ";
    const std::string_view cell = c < row.size() ? row[c] : std::string_view{};
    const std::size_t padding = columns[c].width - utf16Length(cell);
    if (columns[c].rightAligned) text.append(padding, ' ');
    text += cell;
    if (!columns[c].rightAligned) text.append(padding, ' ');
  }
}

// Dashes fill each column and the spaces around its bars, so the divider's bars stand under
// the row lines' bars.
void appendDivider(std::string& text, const std::vector<Column>& columns) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const bool last = c + 1 == columns.size();
    text.append(columns[c].width + 2 - (c == 0 ? 1 : 0) - (last ? 1 : 0), '-');
    if (!last) text += '|';
  }
}

}  // namespace

void writeTable(const Rows& rows, std::ostream& out) {
  if (rows.empty()) throw std::invalid_argument("rows: Must not be empty");
  const std::vector<Column> columns = layoutColumns(rows);

  // Lines are gathered into large chunks: one write per chunk, not per cell or line.
  constexpr std::size_t chunkSize = std::size_t{1} << 16;
  std::string chunk;
  chunk.reserve(chunkSize);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) chunk += '\n';
    appendRow(chunk, rows[r], columns);
    if (r == 0 && rows.size() > 1) {
      chunk += '\n';
      appendDivider(chunk, columns);
    }
    if (chunk.size() >= chunkSize) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

std::string formatTable(const Rows& rows) {
  std::ostringstream text;
  writeTable(rows, text);
  return std::move(text).str();
}

}  // namespace report
