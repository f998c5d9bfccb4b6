#include "app/export.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "app/failure.h"
#include "app/save.h"
#include "base/line_reader.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"

namespace {

enum class Failure { toRead, ofTheExport, other };

// Tells a failure to read the input (the system's, or its file changed) from a fault of the
// export itself (text that is not UTF-8, a missing column, a data row too short) and from any
// other (no memory).
Failure failureOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error&) {
    return Failure::toRead;
  } catch (const Reason&) {
    return Failure::toRead;
  } catch (const std::runtime_error&) {
    return Failure::ofTheExport;
  } catch (const std::out_of_range&) {
    return Failure::ofTheExport;
  } catch (...) {
    return Failure::other;
  }
}

}  // namespace

void Export::convert(const QString& inputPath, const QString& outputPath, Step& step,
                     const std::function<bool()>& opened,
                     const std::function<void(std::shared_ptr<const Export>)>& converted) {
  step = Step::open;
  auto input = std::make_unique<InputFile>(inputPath);
  step = Step::read;
  if (!opened()) return;
  // The save runs inside the conversion's pass; once it fails, the rest is converted for the
  // table alone.
  std::optional<OutputFile> output;
  std::string saveFailure;
  const auto saveFailed = [&] {
    output.reset();  // the temporary file goes, the earlier output stays
    saveFailure = failureLine(Step::write, outputPath, std::current_exception());
  };
  try {
    output.emplace(outputPath);
  } catch (...) {
    saveFailed();
  }
  conversion::ExportWriter writer([&](std::string_view piece) {
    if (!output) return;
    try {
      output->write(piece);
    } catch (...) {
      saveFailed();
    }
  });
  // Two conversions of the input at once, each through a reader of its own: this one checks
  // the text for UTF-8, saves, and tells the fault of the text or of its rules where there is
  // one; one on a second thread measures the table. A whole run of the 1M-row export
  // (korvex_bench_run, 5 runs alternating): 890-988 ms with the measure beside the save on
  // this thread, 682-797 ms with it on the second. Where no thread can be started, the second
  // runs after the first.
  report::Table table;
  Marks marks;
  const auto stepOf = [](const std::exception_ptr& error) {
    return failureOf(error) == Failure::toRead ? Step::read : Step::convert;
  };
  // The readers go once both have ended, before the table takes readers of its own.
  const conversion::Plan plan = [&] {
    base::LineReader lines(input->reader());
    std::stop_source stop;
    auto measuring = std::async(std::launch::async | std::launch::deferred,
                                [&, measured = base::LineReader(input->reader())]() mutable {
                                  return conversion::convertLines(
                                      measured,
                                      [&](const base::LineRow& row) {
                                        marks.add(table.rows(), measured.linesGiven() - 1,
                                                  measured.lastLineOffset());
                                        table.measure(row);
                                      },
                                      conversion::Utf8::trust, stop.get_token());
                                });
    try {
      conversion::convertLines(
          lines, [&writer](const base::LineRow& row) { writer.add(row); },
          conversion::Utf8::check, stop.get_token());
    } catch (...) {
      stop.request_stop();
      step = stepOf(std::current_exception());
      throw;  // once the second conversion has stopped: its future waits for it
    }
    try {
      return measuring.get();
    } catch (...) {
      // A fault of the export in the second conversion alone: the text differs between them.
      if (failureOf(std::current_exception()) == Failure::ofTheExport) {
        throw Reason("the file changed while it was read");
      }
      step = stepOf(std::current_exception());
      throw;
    }
  }();
  writer.finish();
  input->requireUnchanged();
  std::promise<std::string> saved;
  auto exported = std::make_shared<const Export>(std::move(input), plan, std::move(table),
                                                 std::move(marks), saved.get_future().share());
  // A table need not wait for the disk; an export of no rows, whose answer is a line, comes
  // with its save's outcome.
  const bool hasTable = exported->rows() > 0;
  if (hasTable) converted(exported);
  if (output) {
    try {
      output->commit();
    } catch (...) {
      saveFailed();
    }
  }
  saved.set_value(saveFailure);
  if (!hasTable) converted(std::move(exported));
}

void Export::Marks::add(std::size_t row, std::size_t line, std::uint64_t offset) {
  if (row % m_interval != 0) return;
  if (m_marks.size() == maxMarks) {  // every other mark goes, and marks come half as often
    for (std::size_t i = 0; i < maxMarks / 2; ++i) m_marks[i] = m_marks[2 * i];
    m_marks.resize(maxMarks / 2);
    m_interval *= 2;
    if (row % m_interval != 0) return;
  }
  m_marks.push_back({row, line, offset});
}

namespace {

// The table is written in blocks of rows, each about this many bytes of lines, formatted on
// every core at once and written in order.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

}  // namespace

// Each thread converts its blocks' lines again, from the mark where each begins, and formats
// them into a buffer of its own; a block is written once the block before it is. So the input
// is read once more in all, by both cores at once, and memory is a block and a chunk per
// thread.
void Export::writeTable(const base::TextSink& out) const {
  const std::vector<Mark>& marks = m_marks.marks();
  report::Table::requireRows(m_table.rows());
  const std::size_t marksPerBlock =
      std::max<std::size_t>(1, blockBytes / m_table.maxLineBytes() / m_marks.interval());
  const std::size_t blocks = (marks.size() + marksPerBlock - 1) / marksPerBlock;

  std::mutex mutex;
  std::condition_variable written;
  std::size_t turn = 0;  // the block whose lines go out now
  std::exception_ptr failure;
  const auto writeBlocks = [&](std::size_t part, std::size_t parts) {
    try {
      // One writer and one reader for all the blocks of a thread: fresh buffers for each block
      // cost a page fault per page (typical export, 3,000 x 120, korvex_bench_run, median of
      // 9: 18.8 ms with a writer and a reader per block, 14.1 ms with one per thread; the
      // 1M-row export 556 -> 531 ms). Each piece waits for its block's turn: a block larger
      // than the writer's buffer goes out in pieces.
      std::size_t block = part;
      report::Table::Writer writer(
          m_table,
          [&](std::string_view piece) {
            std::unique_lock lock(mutex);
            written.wait(lock, [&] { return turn == block || failure; });
            if (failure) throw std::runtime_error("another block failed");
            out(piece);
          },
          0, blockBytes);
      base::LineReader lines(m_input->reader());
      for (; block < blocks; block += parts) {
        const Mark& first = marks[block * marksPerBlock];
        const std::size_t next = (block + 1) * marksPerBlock;
        const std::uint64_t end = next < marks.size() ? marks[next].offset : UINT64_MAX;
        const std::size_t rows =
            (next < marks.size() ? marks[next].row : m_table.rows()) - first.row;
        writer.restartAt(first.row);
        lines.restartAt(m_input->reader(end), first.offset);
        conversion::convertAgain(m_plan, lines, first.line, rows,
                                 [&writer](const base::LineRow& row) { writer.write(row); });
        writer.finish();
        const std::lock_guard lock(mutex);
        ++turn;
        written.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      written.notify_all();
    }
  };
  // A second thread where there are cores and blocks for it; where none can be started, one
  // thread writes every block.
  std::thread second;
  if (blocks > 1 && std::thread::hardware_concurrency() > 1) {
    try {
      second = std::thread(writeBlocks, 1, 2);
    } catch (const std::system_error&) {
    }
  }
  writeBlocks(0, second.joinable() ? 2 : 1);
  if (second.joinable()) second.join();
  if (failure) std::rethrow_exception(failure);
  m_input->requireUnchanged();
}
