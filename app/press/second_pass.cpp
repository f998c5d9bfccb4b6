#include "app/press/second_pass.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "app/system/input.h"
#include "base/line_reader.h"
#include "base/source_sums.h"
#include "conversion/convert.h"
#include "report/table.h"

namespace {

// Thrown in a thread whose turn a failure of another ended.
struct TurnsEnded {};

}  // namespace

// Each thread takes the next block in order, converts its lines again from the mark where it
// begins and formats them into a buffer of its own; a block is written once the block before
// it is. So the input is read once more in all, by every thread at once, and memory is a block
// and a chunk per thread.
void secondPass(const Converted& converted, const base::TextSink& out, base::Pool& pool,
                std::size_t blockBytes) {
  blockBytes = std::max<std::size_t>(blockBytes, 1);
  const report::Table& table = converted.table;
  const std::vector<Marks::Mark>& marks = converted.marks.marks();
  report::Table::requireRows(table.rows());
  const std::size_t marksPerBlock =
      std::max<std::size_t>(1, blockBytes / table.maxLineBytes() / converted.marks.interval());
  const std::size_t blocks = (marks.size() + marksPerBlock - 1) / marksPerBlock;
  // The input is opened for each chunk read, and each chunk checked before it is used.
  const base::ReadAt input =
      base::SummedRead::checking(readEachTime(converted.inputPath), converted.sums);

  base::Turns turns;
  std::atomic<std::size_t> nextBlock = 0;
  const auto writeBlocks = [&] {
    try {
      // One writer and one reader for all the blocks of a thread: fresh buffers for each block
      // cost a page fault per page (typical export, 3,000 x 120, korvex_bench_run, median of
      // 9: 18.8 ms with a writer and a reader per block, 14.1 ms with one per thread; the
      // 1M-row export 556 -> 531 ms). Each piece waits for its block's turn: a block larger
      // than the writer's buffer goes out in pieces. Made once the thread has a block.
      std::size_t block = 0;
      std::optional<report::Table::Writer> writer;
      std::optional<base::LineReader> lines;
      for (;;) {
        block = nextBlock++;
        if (block >= blocks) return;
        if (!writer) {
          writer.emplace(
              table,
              [&](std::string_view piece) {
                if (!turns.waitFor(block)) throw TurnsEnded();
                out(piece);
              },
              blockBytes);
          lines.emplace(input);
        }
        const Marks::Mark& first = marks[block * marksPerBlock];
        const std::size_t next = (block + 1) * marksPerBlock;
        const std::size_t rows = (next < marks.size() ? marks[next].row : table.rows()) - first.row;
        writer->restartAt(first.row);
        lines->restartAt(first.offset);
        const std::size_t kept = conversion::convertAgain(converted.plan, *lines, first.line, rows,
                                                          [&](const base::LineRow& row) {
                                                            if (!writer->write(row))
                                                              throw base::SourceChanged();
                                                          });
        if (kept < rows) throw base::SourceChanged();  // the input ended early
        writer->finish();
        if (!turns.waitFor(block)) return;
        turns.pass();
      }
    } catch (const TurnsEnded&) {
    } catch (...) {
      turns.fail(std::current_exception());
    }
  };
  pool.run(writeBlocks);
  if (const std::exception_ptr failure = turns.failure()) std::rethrow_exception(failure);
}
