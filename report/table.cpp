#include "report/table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "base/large_block.h"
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

// Large tables are split among threads: each measures a range of rows, and each formats a
// block of consecutive lines at a time, in rounds of one block per thread so that the blocks go
// out in order. BM_ReportTable/1000000 on 2 cores: 435-521 ms, against 774-790 ms on one thread
// (3 runs, alternating); a whole run of the 1M-row export, median of 7, 0.89 s against 1.07 s;
// a typical export (3,000 rows) is not split and is the same either way. Splitting pays
// only where the work outweighs starting threads, hence the minimum rows per thread and the larger
// blocks of threads. Blocks are no larger, as the fresh pages of each buffer cost a fault apiece.
constexpr std::size_t minRowsPerPart = 4096;
constexpr std::size_t chunkBytes = std::size_t{64} << 10;
constexpr std::size_t threadBlockBytes = std::size_t{1} << 20;

std::size_t threadCount() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// Calls work(part) for every part in [0, parts) at once: part 0 on the calling thread, the
// others on threads of their own. Returns when all have ended; rethrows the first error.
// Where no thread can be started, a part runs on the calling thread after part 0.
template <typename Work>
void runParts(std::size_t parts, const Work& work) {
  std::vector<std::future<void>> others;  // each waits for its thread when destroyed
  others.reserve(parts);
  for (std::size_t p = 1; p < parts; ++p) {
    others.push_back(
        std::async(std::launch::async | std::launch::deferred, [&work, p] { work(p); }));
  }
  work(0);
  for (std::future<void>& other : others) other.get();
}

}  // namespace

void Table::requireRows(std::size_t count) {
  if (count == 0) throw std::invalid_argument("rows: Must not be empty");
}

Table::Table(std::size_t count, base::LineRowAt rowAt) : m_count(count), m_rowAt(std::move(rowAt)) {
  requireRows(count);

  const std::size_t parts = std::min(threadCount(), (count + minRowsPerPart - 1) / minRowsPerPart);
  std::vector<Layout> layouts(parts);
  runParts(parts, [&](std::size_t p) {
    layouts[p] = measureRows(count * p / parts, count * (p + 1) / parts);
  });

  std::size_t maxExtraBytes = 0;
  for (const Layout& layout : layouts) {
    if (layout.columns.size() > m_columns.size()) m_columns.resize(layout.columns.size());
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      m_columns[c].width = std::max(m_columns[c].width, layout.columns[c].width);
      m_columns[c].rightAligned = m_columns[c].rightAligned && layout.columns[c].rightAligned;
    }
    maxExtraBytes = std::max(maxExtraBytes, layout.maxExtraBytes);
  }
  if (count == 1) {
    for (Column& column : m_columns) column.rightAligned = false;
  }

  // A line has one byte per UTF-16 unit of the widths, its row's extra bytes, the separators
  // and a line feed. The divider is no longer.
  m_maxLineBytes = maxExtraBytes + 3 * m_columns.size() + 1;
  for (const Column& column : m_columns) m_maxLineBytes += column.width;
}

// Widths over all rows; alignment over the rows below the first. Cells missing from a short
// row are empty: no width, and numeric, so they change neither.
Table::Layout Table::measureRows(std::size_t begin, std::size_t end) const {
  Layout layout;
  for (std::size_t r = begin; r < end; ++r) {
    std::size_t extraBytes = 0;
    forEachCell(m_rowAt(r), [&](std::size_t c, std::string_view cell, std::size_t width) {
      if (c == layout.columns.size()) layout.columns.emplace_back();
      Column& column = layout.columns[c];
      column.width = std::max(column.width, width);
      extraBytes += cell.size() - width;
      if (r > 0 && column.rightAligned) column.rightAligned = isNumericCell(cell);
    });
    layout.maxExtraBytes = std::max(layout.maxExtraBytes, extraBytes);
  }
  return layout;
}

void Table::write(const base::TextSink& out) const {
  // Every line is written straight into a buffer with room for the longest possible line (the
  // divider included); each buffer holds a block of lines and goes out in one write. A line
  // longer than a block is formatted on the calling thread alone: room for it on every thread
  // would cost more memory than the time it saves.
  // Blocks hold no more lines than there are after the first, and threads no more than blocks.
  const bool split = m_count >= minRowsPerPart;
  const std::size_t rest = std::max<std::size_t>(m_count - 1, 1);
  const std::size_t blockRows =
      std::clamp<std::size_t>((split ? threadBlockBytes : chunkBytes) / m_maxLineBytes, 1, rest);
  const std::size_t parts =
      split && blockRows > 1 ? std::min(threadCount(), (rest + blockRows - 1) / blockRows) : 1;
  std::vector<base::LargeBuffer> buffers;
  for (std::size_t p = 0; p < parts; ++p) {
    // Not initialised: the pages of an unusually long line's room are touched only if used.
    buffers.push_back(base::allocateLargeBuffer(blockRows * m_maxLineBytes + fillSlack));
  }
  char* const first = buffers[0].get();
  out({first, static_cast<std::size_t>(writeRow(first, m_rowAt(0)) - first)});
  if (m_count > 1) {
    char* end = first;
    *end++ = '\n';
    out({first, static_cast<std::size_t>(writeDivider(end) - first)});
  }

  // Lines after the first, each after a line feed, in rounds of one block per thread.
  std::vector<char*> ends(parts);
  for (std::size_t begin = 1; begin < m_count; begin += parts * blockRows) {
    const std::size_t blocks = std::min(parts, (m_count - begin + blockRows - 1) / blockRows);
    runParts(blocks, [&](std::size_t p) {
      const std::size_t from = begin + p * blockRows;
      ends[p] = writeRows(buffers[p].get(), from, std::min(m_count, from + blockRows));
    });
    for (std::size_t p = 0; p < blocks; ++p) {
      out({buffers[p].get(), static_cast<std::size_t>(ends[p] - buffers[p].get())});
    }
  }
}

char* Table::writeRows(char* to, std::size_t begin, std::size_t end) const {
  for (std::size_t r = begin; r < end; ++r) {
    *to++ = '\n';
    to = writeRow(to, m_rowAt(r));
  }
  return to;
}

char* Table::writeRow(char* to, const base::LineRow& row) const {
  const auto writeCell = [&](std::size_t c, std::string_view cell, std::size_t width) {
    if (c > 0) to = std::copy_n(" | ", 3, to);
    // Padding on both sides, one of them empty: a branch on the alignment of each column in
    // turn would be mispredicted too often.
    const std::size_t padding = m_columns[c].width - width;
    const std::size_t before = m_columns[c].rightAligned ? padding : 0;
    to = fillSpaces(to, before);
    to = copyText(to, cell);
    to = fillSpaces(to, padding - before);
  };
  std::size_t written = 0;
  forEachCell(row, [&](std::size_t c, std::string_view cell, std::size_t width) {
    writeCell(c, cell, width);
    written = c + 1;
  });
  for (; written < m_columns.size(); ++written) writeCell(written, {}, 0);  // cells of a short row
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

}  // namespace report
