#include "report/table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/words.h"
#include "report/cell.h"
#include "report/line_cells.h"

namespace report {

namespace {

// A typical cell and its padding are a few bytes long: a library call to copy or fill each
// costs more than the copy itself. These use a few fixed-size moves for up to 16 bytes, and
// may write up to fillSlack bytes past their end, which the next cell or line overwrites.
// BM_ReportTable/1000000: 277-296 ms, against 410-433 ms with memcpy and memset.

// The room a copy or fill may use past its end; the table's buffer keeps it free after every
// line.
constexpr std::size_t fillSlack = 16;

// Copies `text` to `to` and returns the end of the copy.
char* copyText(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n <= 8) {
    const std::uint64_t word = base::words::loadShort(from, n);
    std::memcpy(to, &word, 8);
  } else if (n <= 16) {  // two moves that overlap in the middle
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    std::memcpy(to, from, n);
  }
  return to + n;
}

// Writes `n` spaces to `to` and returns their end.
char* fillSpaces(char* to, std::size_t n) {
  constexpr char spaces[fillSlack + 1] = "                ";
  if (n <= fillSlack) {
    std::memcpy(to, spaces, fillSlack);
  } else {
    std::memset(to, ' ', n);
  }
  return to + n;
}

}  // namespace

void Table::requireRows(std::size_t count) {
  if (count == 0) throw std::invalid_argument("rows: Must not be empty");
}

// Widths over all rows; alignment over the rows below the first. Cells missing from a short
// row are empty: no width, and numeric, so they change neither.
void Table::measure(const base::LineRow& row) {
  std::size_t extraBytes = 0;
  forEachCell(row, [&](std::size_t c, std::string_view cell, std::size_t width) {
    if (c == m_columns.size()) m_columns.emplace_back();
    Column& column = m_columns[c];
    column.width = std::max(column.width, width);
    extraBytes += cell.size() - width;
    if (m_rows == 0) {
      column.firstNumeric = isNumericCell(cell);
    } else if (column.rightAligned) {
      column.rightAligned = isNumericCell(cell);
    }
  });
  m_maxExtraBytes = std::max(m_maxExtraBytes, extraBytes);
  ++m_rows;
}

// The later table's first row is below this one's: its cells count for the alignment too.
void Table::merge(const Table& later) {
  if (later.m_rows == 0) return;
  if (m_rows == 0) {
    *this = later;
    return;
  }
  if (m_columns.size() < later.m_columns.size()) m_columns.resize(later.m_columns.size());
  for (std::size_t c = 0; c < later.m_columns.size(); ++c) {
    const Column& other = later.m_columns[c];
    Column& column = m_columns[c];
    column.width = std::max(column.width, other.width);
    column.rightAligned = column.rightAligned && other.firstNumeric && other.rightAligned;
  }
  m_maxExtraBytes = std::max(m_maxExtraBytes, later.m_maxExtraBytes);
  m_rows += later.m_rows;
}

std::size_t Table::maxLineBytes() const {
  // One byte per UTF-16 unit of the widths, the row's extra bytes, the separators and a line
  // feed. The divider is no longer.
  std::size_t bytes = m_maxExtraBytes + 3 * m_columns.size() + 1;
  for (const Column& column : m_columns) bytes += column.width;
  return bytes;
}

Table::Writer::Writer(const Table& table, base::TextSink out, std::size_t bytesPerPiece)
    : m_table(table), m_out(std::move(out)), m_pieceBytes(bytesPerPiece) {
  requireRows(table.m_rows);
  // Room for a piece, and for the line, or the first line and the divider, that ends it. Not
  // initialised: the pages of an unusually long line's room are touched only if used.
  std::size_t size = bytesPerPiece + 2 * table.maxLineBytes() + fillSlack;
  m_buffer = base::allocateBuffer(size);
}

bool Table::Writer::write(const base::LineRow& row) {
  char* to = m_buffer.get() + m_size;
  if (m_written > 0) *to++ = '\n';
  to = writeRow(to, row);
  if (to == nullptr) return false;
  if (m_written == 0 && m_table.m_rows > 1) {
    *to++ = '\n';
    to = writeDivider(to);
  }
  ++m_written;
  m_size = static_cast<std::size_t>(to - m_buffer.get());
  if (m_size >= m_pieceBytes) finish();
  return true;
}

void Table::Writer::finish() {
  if (m_size > 0) m_out({m_buffer.get(), m_size});
  m_size = 0;
}

// Each cell is checked against the measures before it is written: its column, its width and
// the row's bytes beyond its width, so that a line never takes more than maxLineBytes of the
// buffer, whatever the row.
char* Table::Writer::writeRow(char* to, const base::LineRow& row) const {
  const std::vector<Column>& columns = m_table.m_columns;
  std::size_t extraBytes = 0;
  const auto writeCell = [&](std::size_t c, std::string_view cell, std::size_t width) {
    if (c >= columns.size() || width > columns[c].width || width > cell.size()) return false;
    extraBytes += cell.size() - width;
    if (extraBytes > m_table.m_maxExtraBytes) return false;
    if (c > 0) to = std::copy_n(" | ", 3, to);
    // Padding on both sides, one of them empty: a branch on the alignment of each column in
    // turn would be mispredicted too often.
    const std::size_t padding = columns[c].width - width;
    const std::size_t before = columns[c].rightAligned && m_table.m_rows > 1 ? padding : 0;
    to = fillSpaces(to, before);
    to = copyText(to, cell);
    to = fillSpaces(to, padding - before);
    return true;
  };
  bool fits = true;
  std::size_t written = 0;
  forEachCell(row, [&](std::size_t c, std::string_view cell, std::size_t width) {
    if (fits) fits = writeCell(c, cell, width);
    written = c + 1;
  });
  // The cells a short row lacks.
  for (; fits && written < columns.size(); ++written) fits = writeCell(written, {}, 0);
  return fits ? to : nullptr;
}

// Dashes fill each column and the spaces around its bars, so the divider's bars stand under
// the row lines' bars.
char* Table::Writer::writeDivider(char* to) const {
  const std::vector<Column>& columns = m_table.m_columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const bool last = c + 1 == columns.size();
    const std::size_t dashes = columns[c].width + 2 - (c == 0 ? 1 : 0) - (last ? 1 : 0);
    to = std::fill_n(to, dashes, '-');
    if (!last) *to++ = '|';
  }
  return to;
}

}  // namespace report
