#include "app/second_pass.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/input.h"
#include "app/stage.h"
#include "base/line_reader.h"
#include "base/source_sums.h"
#include "conversion/convert.h"
#include "report/table.h"

namespace {

// The table is written in blocks of rows, each about this many bytes of lines, formatted on
// every core at once and written in order.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// Whose turn it is to write: the blocks go out in order, each after the one before it, and a
// block takes its turn also where it writes nothing. A failure ends every turn, so that no
// thread waits for one that will not come.
class Turns {
 public:
  // Waits for `block`'s turn; returns false where a failure has ended the turns.
  bool waitFor(std::size_t block) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_turn == block || m_failure; });
    return !m_failure;
  }
  // Passes the turn on: called by the block whose turn it is.
  void pass() {
    const std::lock_guard lock(m_mutex);
    ++m_turn;
    m_changed.notify_all();
  }
  // Ends every turn with `failure`, unless an earlier one did.
  void fail(std::exception_ptr failure) {
    const std::lock_guard lock(m_mutex);
    if (!m_failure) m_failure = std::move(failure);
    m_changed.notify_all();
  }
  std::exception_ptr failure() {
    const std::lock_guard lock(m_mutex);
    return m_failure;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_turn = 0;  // the block whose lines go out now
  std::exception_ptr m_failure;
};

// Thrown in a thread whose turn a failure of the other ended.
struct TurnsEnded {};

}  // namespace

// Each thread converts its blocks' lines again, from the mark where each begins, and formats
// them into a buffer of its own; a block is written once the block before it is. So the input
// is read once more in all, by both cores at once, and memory is a block and a chunk per
// thread.
void writeTable(const Export& exported, const base::TextSink& out) {
  const report::Table& table = exported.table;
  const std::vector<Marks::Mark>& marks = exported.marks.marks();
  report::Table::requireRows(table.rows());
  const std::size_t marksPerBlock =
      std::max<std::size_t>(1, blockBytes / table.maxLineBytes() / exported.marks.interval());
  const std::size_t blocks = (marks.size() + marksPerBlock - 1) / marksPerBlock;
  // The input is opened for each chunk read, and each chunk checked before it is used.
  const base::ReadAt input =
      base::SummedRead::checking(readEachTime(exported.inputPath), exported.sums);

  Turns turns;
  const auto writeBlocks = [&](std::size_t part, std::size_t parts) {
    try {
      // One writer and one reader for all the blocks of a thread: fresh buffers for each block
      // cost a page fault per page (typical export, 3,000 x 120, korvex_bench_run, median of
      // 9: 18.8 ms with a writer and a reader per block, 14.1 ms with one per thread; the
      // 1M-row export 556 -> 531 ms). Each piece waits for its block's turn: a block larger
      // than the writer's buffer goes out in pieces.
      std::size_t block = part;
      report::Table::Writer writer(
          table,
          [&](std::string_view piece) {
            if (!turns.waitFor(block)) throw TurnsEnded();
            out(piece);
          },
          0, blockBytes);
      base::LineReader lines(input);
      for (; block < blocks; block += parts) {
        const Marks::Mark& first = marks[block * marksPerBlock];
        const std::size_t next = (block + 1) * marksPerBlock;
        const std::size_t rows = (next < marks.size() ? marks[next].row : table.rows()) - first.row;
        writer.restartAt(first.row);
        lines.restartAt(first.offset);
        const std::size_t kept =
            conversion::convertAgain(exported.plan, lines, first.line, rows,
                                     [&writer](const base::LineRow& row) {
                                       if (!writer.write(row)) throw base::SourceChanged();
                                     });
        if (kept < rows) throw base::SourceChanged();  // the input ended early
        writer.finish();
        if (!turns.waitFor(block)) return;
        turns.pass();
      }
    } catch (const TurnsEnded&) {
    } catch (...) {
      turns.fail(std::current_exception());
    }
  };
  // A second thread where there are cores and blocks for it; where none can be started, one
  // thread writes every block.
  std::thread second;
  if (blocks > 1 && std::thread::hardware_concurrency() > 1) {
    try {
      second = std::thread([&] {
        nameThisThread("korvex table");
        writeBlocks(1, 2);
      });
    } catch (const std::system_error&) {
    }
  }
  writeBlocks(0, second.joinable() ? 2 : 1);
  if (second.joinable()) second.join();
  if (const std::exception_ptr failure = turns.failure()) std::rethrow_exception(failure);
}
