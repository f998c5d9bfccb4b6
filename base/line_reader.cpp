#include "base/line_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/rows.h"

namespace base {

LineReader::LineReader(ReadAt read, std::size_t chunk, std::uint64_t start)
    : m_read(std::move(read)), m_chunk(std::max<std::size_t>(chunk, 1)) {
  restartAt(start);
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const char* const data = m_buffer.get();
    if (const void* feed = m_scanned < m_end
                               ? std::memchr(data + m_scanned, lineSeparator, m_end - m_scanned)
                               : nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
      line = {data + m_begin, at - m_begin};
      m_lastLineOffset = m_bufferOffset + m_begin;
      m_begin = m_scanned = at + 1;
      ++m_lines;
      return true;
    }
    m_scanned = m_end;
    if (!m_sourceEnded && fill()) continue;
    if (m_linesEnded) return false;
    m_linesEnded = true;  // the text after the last line feed is the last line
    line = {m_buffer.get() + m_begin, m_end - m_begin};  // fill() may have moved the buffer
    m_lastLineOffset = m_bufferOffset + m_begin;
    m_begin = m_scanned = m_end;
    ++m_lines;
    return true;
  }
}

// Moves the line begun to the buffer's front, grows the buffer when that line fills it, and
// reads a chunk after it. Returns false at the source's end.
bool LineReader::fill() {
  const std::size_t kept = m_end - m_begin;
  if (m_begin > 0) {
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, kept);
    m_bufferOffset += m_begin;
    m_scanned -= m_begin;
    m_begin = 0;
    m_end = kept;
  }
  // A line longer than the buffer doubles it, so that a long line is copied a few times, not
  // once per chunk. The first buffer has room for the line begun in a chunk beside the next
  // chunk, so that an ordinary line across a chunk's end does not double it (a press of the
  // 1.9 GB export on 15 cores, whose table's threads each had a reader of 512 KiB: 33.8 MB at
  // the peak, 31.3 MB with the room).
  if (m_capacity - m_end < m_chunk) {
    std::size_t capacity =
        m_capacity == 0 ? m_chunk + m_chunk / 4 : std::max(m_end + m_chunk, 2 * m_capacity);
    Buffer grown = allocateBuffer(capacity);
    if (m_end > 0) std::memcpy(grown.get(), m_buffer.get(), m_end);
    m_buffer = std::move(grown);
    m_capacity = capacity;
  }
  // Each read ends where a chunk of the source ends, so that a reader that checks whole chunks
  // (base/source_sums.h) reads each once.
  const std::uint64_t at = m_bufferOffset + m_end;
  const std::size_t wanted = m_chunk - static_cast<std::size_t>(at % m_chunk);
  const std::size_t got = m_read(at, m_buffer.get() + m_end, wanted);
  m_end += got;
  if (m_skip > 0) {  // the bytes before the start, read so that the reads begin at a chunk
    const std::size_t skipped = std::min(m_skip, m_end);
    m_begin = m_scanned = skipped;
    m_skip -= skipped;
  }
  m_sourceEnded = got == 0;
  return !m_sourceEnded;
}

void LineReader::rewind() {
  if (m_skip == 0 && m_bufferOffset <= m_start && m_start - m_bufferOffset <= m_end) {
    // The buffer still holds the first line.
    m_begin = m_scanned = static_cast<std::size_t>(m_start - m_bufferOffset);
    m_linesEnded = false;
    m_lines = 0;
  } else {
    restartAt(m_start);
  }
}

void LineReader::restartAt(std::uint64_t start) {
  m_start = start;
  m_bufferOffset = start - start % m_chunk;
  m_skip = static_cast<std::size_t>(start - m_bufferOffset);
  m_begin = m_scanned = m_end = 0;
  m_sourceEnded = m_linesEnded = false;
  m_lines = 0;
}

ReadAt readText(std::string_view text) {
  return [text](std::uint64_t offset, char* to, std::size_t size) {
    if (offset >= text.size()) return std::size_t{0};
    const std::size_t n =
        std::min<std::size_t>(size, text.size() - static_cast<std::size_t>(offset));
    std::memcpy(to, text.data() + offset, n);
    return n;
  };
}

}  // namespace base
