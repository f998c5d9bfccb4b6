#include "app/press/first_pass.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/press/failure.h"
#include "app/system/cores.h"
#include "app/system/input.h"
#include "app/system/save.h"
#include "base/buffer.h"
#include "base/lines.h"
#include "base/source_sums.h"
#include "base/utf8.h"
#include "conversion/locate.h"
#include "conversion/serialize.h"

namespace {

// A run of whole lines of the input, as one read gave them: from byte `start` on, the lines
// that begin in one chunk, the last of them read on to its end. The last piece ends the
// input: the text after its last line feed is a line too, if empty.
struct Piece {
  std::size_t index = 0;
  std::uint64_t start = 0;
  base::Buffer bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
  bool last = false;
  std::exception_ptr failure;  // the read that would have given it failed
};

// What one thread made of a piece, for the turn that puts it in place; kept by the thread
// for its next piece, so that its buffers are filled again rather than made anew (fresh pages
// for each piece's text cost a fault for every 4 KiB saved: the 1M-row export, 50,403 minor
// faults, 0.62 s of system time; 0.13 s, with the buffers kept).
struct Made {
  std::string saved;  // each kept row after a line feed
  report::Table table;
  std::vector<std::pair<std::size_t, std::uint64_t>> rows;  // each kept row's line and offset
  std::size_t lines = 0;
  bool fault = false;  // a line the conversion refuses: worded by a conversion on one thread
};

// Gives the pieces of the input in order, each read once, whole chunks at a time.
class Pieces {
 public:
  Pieces(const base::ReadAt& source, std::size_t chunkBytes)
      : m_source(source), m_chunk(chunkBytes) {}

  // Returns the next piece, or nothing after the last. Under the caller's lock.
  std::optional<Piece> next() {
    if (m_ended) return std::nullopt;
    Piece piece;
    piece.index = m_next++;
    piece.start = m_offset - m_carry.size();
    try {
      read(piece);
    } catch (...) {
      piece.failure = std::current_exception();
      m_ended = true;
    }
    return piece;
  }

  // Takes back a piece's buffer, for a piece to come: as many are kept as threads read at
  // once. Under the caller's lock.
  void giveBack(Piece& piece, std::size_t threads) {
    if (piece.bytes && m_spare.size() < threads) {
      m_spare.emplace_back(std::move(piece.bytes), piece.capacity);
    }
  }

 private:
  // Reads chunks after what the piece before left over until one holds a line feed, or the
  // input ends; what follows the last line feed is left over for the next piece.
  void read(Piece& piece) {
    room(piece, m_carry.size() + m_chunk);
    std::memcpy(piece.bytes.get(), m_carry.data(), m_carry.size());
    piece.size = m_carry.size();
    m_carry.clear();
    for (;;) {
      // Reads end where a chunk ends, so that a reader that sums whole chunks reads each once.
      const std::size_t wanted = m_chunk - static_cast<std::size_t>(m_offset % m_chunk);
      room(piece, piece.size + wanted);
      const std::size_t got = m_source(m_offset, piece.bytes.get() + piece.size, wanted);
      if (got == 0) {
        piece.last = m_ended = true;
        return;
      }
      const char* const fresh = piece.bytes.get() + piece.size;
      piece.size += got;
      m_offset += got;
      if (const std::size_t feed = std::string_view(fresh, got).rfind(base::lineSeparator);
          feed != std::string_view::npos) {
        const char* const end = fresh + feed + 1;
        const char* const after = piece.bytes.get() + piece.size;
        m_carry.assign(end, static_cast<std::size_t>(after - end));
        piece.size = static_cast<std::size_t>(end - piece.bytes.get());
        return;
      }
    }
  }

  // Makes room for `size` bytes, keeping what the piece holds; a long line doubles it. A new
  // piece's buffer has room for a line carried over, so that a buffer kept for the pieces to
  // come seldom grows: grown, the buffers kept would be the larger ones, and the peak would grow
  // with the export (a press of the 1.9 GB export on 15 cores: 35.6 MB at the peak without
  // the room, 33.8 MB with it).
  void room(Piece& piece, std::size_t size) {
    if (size <= piece.capacity) return;
    std::size_t capacity = piece.bytes ? std::max(size, 2 * piece.capacity) : size + m_chunk / 4;
    base::Buffer grown;
    if (!piece.bytes && !m_spare.empty() && m_spare.back().second >= capacity) {
      capacity = m_spare.back().second;
      grown = std::move(m_spare.back().first);
      m_spare.pop_back();
    } else {
      grown = base::allocateBuffer(capacity);
    }
    if (piece.size > 0) std::memcpy(grown.get(), piece.bytes.get(), piece.size);
    piece.bytes = std::move(grown);
    piece.capacity = capacity;
  }

  const base::ReadAt& m_source;
  const std::size_t m_chunk;
  std::uint64_t m_offset = 0;
  std::string m_carry;  // the start of a line that the chunks read so far have not ended
  std::size_t m_next = 0;
  bool m_ended = false;
  std::vector<std::pair<base::Buffer, std::size_t>> m_spare;
};

// Where the data rows begin, in lines and in bytes, and what decides each line.
struct Layout {
  conversion::Plan plan;
  std::size_t firstDataLine;
  std::uint64_t dataStart;  // the first data row's offset
};

// Finds the header row and the columns, as convertLines does, reading the input from its start
// up to the header row. Nothing where the first line lacks a column: the conversion on one
// thread then words the fault.
std::optional<Layout> findLayout(const base::ReadAt& source, std::size_t chunkBytes) {
  base::LineReader lines(source, chunkBytes);
  const std::size_t firstDataLine = conversion::findFirstRow(lines);
  std::string_view line;
  std::uint64_t dataStart = 0;
  if (firstDataLine > 0) {
    // The data rows begin with the line after the header row; where none follows, none is.
    dataStart =
        lines.next(line) ? lines.lastLineOffset() : std::numeric_limits<std::uint64_t>::max();
  }
  lines.rewind();
  if (!lines.next(line)) return std::nullopt;
  base::Row ids;
  base::parseRow(line, ids);
  std::string_view missing;
  const std::optional<conversion::Columns> columns = conversion::findColumns(ids, missing);
  if (!columns) return std::nullopt;
  return Layout{conversion::Plan(firstDataLine, *columns), firstDataLine, dataStart};
}

// Converts the lines of `piece` into `made` as convertLines converts them; stops at the first
// that it refuses, which a conversion on one thread then words.
void convertPiece(const Piece& piece, const Layout& layout, base::Row& fields, Made& made) {
  made.saved.clear();
  made.table = {};
  made.rows.clear();
  made.lines = 0;
  made.fault = false;
  const char* const text = piece.bytes.get();
  base::LineRow row;
  std::exception_ptr fault;
  for (std::size_t at = 0;;) {
    const void* feed =
        at < piece.size ? std::memchr(text + at, base::lineSeparator, piece.size - at) : nullptr;
    if (feed == nullptr && !piece.last) break;  // the piece's lines are all done
    const std::size_t end =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text) : piece.size;
    const std::string_view line(text + at, end - at);
    const std::uint64_t offset = piece.start + at;
    if (base::findInvalidUtf8(line)) {
      made.fault = true;
      return;
    }
    // Only whether a line is above the data rows matters here, and the line's number only
    // for the fault's words, which the conversion on one thread gives.
    const std::size_t number = offset < layout.dataStart ? 0 : layout.firstDataLine;
    if (layout.plan.decide(number, line, fields, row, fault)) {
      made.saved += base::lineSeparator;
      conversion::appendRow(made.saved, row);
      made.table.measure(row);
      made.rows.emplace_back(made.lines, offset);
    }
    if (fault) {
      made.fault = true;
      return;
    }
    ++made.lines;
    if (feed == nullptr) break;  // the input's last line
    at = end + 1;
  }
}

// Thrown into the turns where a piece holds a line that the conversion refuses.
struct Refused {};

// Converts the input in parts on `pool`, as convertInParts says; returns nothing where a line
// is refused, which a conversion on one thread then words.
std::optional<Conversion> convertOnPool(const base::ReadAt& source, base::Pool& pool,
                                        const base::TextSink& save, std::size_t chunkBytes,
                                        const Layout& layout) {
  Conversion conversion{layout.plan, {}, {}};
  Pieces pieces(source, chunkBytes);
  std::mutex reading;
  base::Turns turns;
  std::size_t rows = 0;   // kept so far, in the turns
  std::size_t lines = 0;  // given so far, in the turns
  const auto work = [&] {
    try {
      base::Row fields;
      Made made;
      for (;;) {
        std::optional<Piece> piece;
        {
          const std::lock_guard lock(reading);
          if (turns.failure()) return;
          piece = pieces.next();
        }
        if (!piece) return;
        if (piece->failure) {
          if (turns.waitFor(piece->index)) turns.fail(piece->failure);
          return;
        }
        convertPiece(*piece, layout, fields, made);
        {
          const std::lock_guard lock(reading);
          pieces.giveBack(*piece, pool.threads() + 1);
        }
        if (!turns.waitFor(piece->index)) return;
        if (made.fault) {
          turns.fail(std::make_exception_ptr(Refused()));
          return;
        }
        // The first row has no line feed before it.
        if (!made.saved.empty()) save(std::string_view(made.saved).substr(rows == 0 ? 1 : 0));
        conversion.table.merge(made.table);
        for (std::size_t i = 0; i < made.rows.size(); ++i) {
          conversion.marks.add(rows + i, lines + made.rows[i].first, made.rows[i].second);
        }
        rows += made.rows.size();
        lines += made.lines;
        turns.pass();
      }
    } catch (...) {
      turns.fail(std::current_exception());
    }
  };
  pool.run(work);
  const std::exception_ptr failure = turns.failure();
  if (!failure) return conversion;
  try {
    std::rethrow_exception(failure);
  } catch (const Refused&) {
    return std::nullopt;
  }
}

}  // namespace

Conversion convertInParts(const base::ReadAt& source, base::Pool& pool, const base::TextSink& save,
                          std::size_t chunkBytes) {
  chunkBytes = std::max<std::size_t>(chunkBytes, 1);
  if (const std::optional<Layout> layout = findLayout(source, chunkBytes)) {
    if (std::optional<Conversion> conversion =
            convertOnPool(source, pool, save, chunkBytes, *layout)) {
      return std::move(*conversion);
    }
  }
  // A fault: the conversion on one thread tells it, as it tells it where none is in parts.
  base::LineReader lines(source, chunkBytes);
  conversion::convertLines(
      lines, [](const base::LineRow&) {}, conversion::Utf8::check);
  throw base::SourceChanged();  // it found none: not the same bytes
}

Save::Save(QString outputPath) : m_path(std::move(outputPath)) {
  try {
    m_output.emplace(m_path);
  } catch (...) {
    failed();
  }
}

void Save::failed() {
  m_output.reset();  // the temporary file goes, the earlier output stays
  m_failure = failureLine(Step::write, m_path, std::current_exception());
}

void Save::write(std::string_view piece) {
  if (!m_output) return;
  try {
    m_output->write(piece);
  } catch (...) {
    failed();
  }
}

std::string Save::commit() {
  if (m_output) {
    try {
      m_output->commit();
    } catch (...) {
      failed();
    }
  }
  return m_failure;
}

std::shared_ptr<const Converted> firstPass(InputFile& input, const QString& inputPath, Save& save,
                                           std::shared_future<std::string> saved) {
  // One read records the checksum of each chunk as it reads it: the table is written from
  // these bytes, or not at all.
  base::SourceSums sums;
  const base::ReadAt source = base::SummedRead::recording(input.reader(), sums);
  Conversion conversion =
      convertInParts(source, pressPool(), [&save](std::string_view piece) { save.write(piece); });
  // A file rewritten while it was read may hold two versions: its size and time tell.
  input.requireUnchanged();
  return std::make_shared<const Converted>(
      Converted{inputPath, std::move(conversion.plan), std::move(conversion.table),
                std::move(conversion.marks), std::move(sums), std::move(saved)});
}
