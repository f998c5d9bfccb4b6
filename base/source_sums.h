#pragma once
// A source's bytes as the first read found them, chunk by chunk, and the reads after it that
// give those bytes or nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/line_reader.h"

namespace base {

/// Thrown by a read that meets bytes other than the first read's: the source changed.
struct SourceChanged : std::runtime_error {
  SourceChanged() : std::runtime_error("the file changed while it was read") {}
};

/// The size of a source and a checksum (XXH3, 64 bits, keyed with a secret that the process
/// draws at random) of each of its chunks, the last one shorter: eight bytes per chunk, 7 KiB
/// for an export of 229 MiB.
class SourceSums {
 public:
  /// Chunks of `chunkBytes`: by default the line reader's chunk, so that each of its reads is
  /// one whole chunk.
  explicit SourceSums(std::size_t chunkBytes = LineReader::defaultChunk)
      : m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)) {}

  /// Returns the source's size; valid once a read has met its end.
  std::uint64_t size() const { return m_size; }
  /// Returns whether a read has met the source's end.
  bool complete() const { return m_complete; }

  bool operator==(const SourceSums&) const = default;

 private:
  friend class SummedRead;
  std::size_t m_chunkBytes;
  std::vector<std::uint64_t> m_sums;  // of the chunks read so far, in order
  std::uint64_t m_size = 0;
  bool m_complete = false;
};

/// A ReadAt over `source` that reads it a whole chunk at a time, whatever it is asked for, and
/// checks each chunk it has a checksum of: a chunk that differs or ends early throws
/// SourceChanged, and so does one past what a read has recorded so far; past the end of a
/// source recorded whole, a read gives nothing. Reads that end at a chunk's end read nothing
/// twice.
class SummedRead {
 public:
  /// Records as it reads: a chunk read for the first time (the next one, in order) has its
  /// checksum and, where the source ends there, the size recorded in `sums`, which one
  /// SummedRead at a time records.
  static SummedRead recording(ReadAt source, SourceSums& sums) {
    return SummedRead(std::move(source), &sums, &sums);
  }
  /// Checks against `sums`, recorded whole: reads past the recorded size give nothing, so that
  /// what it gives is the recorded source's bytes or nothing.
  static SummedRead checking(ReadAt source, const SourceSums& sums) {
    return SummedRead(std::move(source), &sums, nullptr);
  }

  std::size_t operator()(std::uint64_t offset, char* to, std::size_t size);

 private:
  SummedRead(ReadAt source, const SourceSums* sums, SourceSums* recorded)
      : m_source(std::move(source)), m_sums(sums), m_recorded(recorded) {}

  // Reads chunk `chunk` whole, its bytes from `from` on, `size` at the most, into `to` and the
  // rest into m_scratch; returns how many bytes the chunk has.
  std::size_t readChunk(std::uint64_t chunk, std::size_t from, char* to, std::size_t size);

  ReadAt m_source;
  const SourceSums* m_sums;   // must outlive the ReadAt
  SourceSums* m_recorded;     // the same where recording, else null
  std::vector<char> m_scratch;  // the parts of a chunk that the caller did not ask for
};

}  // namespace base
