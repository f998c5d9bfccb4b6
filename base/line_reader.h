#pragma once
// The lines of an export read a chunk at a time through one buffer, however large the export.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/buffer.h"

namespace base {

/// Reads up to `size` bytes of a source, from byte `offset` on, into `to`; returns how many it
/// read, 0 only at the source's end. Throws what the source throws.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* to, std::size_t size)>;

/// Gives the lines of a source one at a time, as base::nextLine cuts a text: lines end at line
/// feeds, and a final line feed is followed by one more, empty line (so is an empty source).
/// The source is read in chunks into one buffer that is reused; a line longer than the buffer
/// grows it for that line. So memory is the chunk and the longest line, whatever the source's
/// size.
class LineReader {
 public:
  /// The chunk that a read asks for: 256 KiB, which stays in the processor's cache. Its
  /// buffer is larger (base::allocateBuffer gives huge pages); chunks of 1 MiB time alike
  /// (korvex_bench_run, typical export, 3,000 x 120, median of 15: 9.5 and 9.1 ms, in the
  /// runs' noise).
  static constexpr std::size_t defaultChunk = std::size_t{256} << 10;

  /// Reads the lines of `read` from byte `start` on, `chunk` bytes at a time.
  explicit LineReader(ReadAt read, std::size_t chunk = defaultChunk, std::uint64_t start = 0);

  /// Sets `line` to the next line, without its line feed; returns false after the last line.
  /// The view stays valid until the next call. Throws what the source throws.
  bool next(std::string_view& line);

  /// Starts again at the first line: without a read where the buffer still holds it.
  void rewind();

  /// Starts again with the lines from byte `start` on, in the same buffer. Reads begin where
  /// a chunk of the source begins: the bytes before `start` in its chunk are read and passed
  /// over, so that a reader that checks whole chunks reads each once.
  void restartAt(std::uint64_t start);

  /// Returns the number of lines given since the start, or since rewind().
  std::size_t linesGiven() const { return m_lines; }

  /// Returns where in the source the line last given begins.
  std::uint64_t lastLineOffset() const { return m_lastLineOffset; }

 private:
  bool fill();

  ReadAt m_read;
  std::size_t m_chunk;
  Buffer m_buffer;
  std::size_t m_capacity = 0;
  std::uint64_t m_start = 0;
  std::uint64_t m_bufferOffset = 0;  // where the buffer's first byte stands in the source
  std::uint64_t m_lastLineOffset = 0;
  std::size_t m_begin = 0;    // the next line's first byte in the buffer
  std::size_t m_end = 0;      // the end of what the buffer holds
  std::size_t m_scanned = 0;  // up to here, the next line has no line feed
  std::size_t m_skip = 0;     // bytes still to pass over before the start
  bool m_sourceEnded = false;
  bool m_linesEnded = false;
  std::size_t m_lines = 0;
};

/// Returns a ReadAt over `text`, which must outlive it.
ReadAt readText(std::string_view text);

}  // namespace base
