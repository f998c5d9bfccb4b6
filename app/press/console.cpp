#include "app/press/console.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/press/converted.h"
#include "app/press/failure.h"
#include "app/press/second_pass.h"
#include "app/system/cores.h"
#include "base/pool.h"
#include "report/table.h"

namespace {

// Thrown into a table's writing by the console's interrupt.
struct Interrupted {};

}  // namespace

Console::Console(base::TextSink report, base::TextSink errors, bool oneStream,
                 const std::atomic<int>* interruption)
    : m_report(std::move(report)),
      m_errors(std::move(errors)),
      m_oneStream(oneStream),
      m_interruption(interruption) {}

Console::~Console() { finish(); }

void Console::Queue::add(std::string line, int count) {
  if (!answers.empty() && answers.back().line == line) {
    answers.back().count += count;
  } else {
    answers.push_back({std::move(line), count, nullptr});
  }
}

Console::Answer Console::Queue::take() {
  Answer answer = std::move(answers.front());
  answers.pop_front();
  if (answer.line.empty()) {
    answer.table = newestTable;
    // The newest read's table is let go once no table waits for it.
    if (std::ranges::none_of(answers, [](const Answer& a) { return a.line.empty(); })) {
      newestTable.reset();
    }
  }
  return answer;
}

void Console::printTable(std::shared_ptr<const Converted> converted, int presses) {
  try {
    report::Table::requireRows(converted->rows());
  } catch (...) {
    // No table to wait: what the read converted is let go at once. Its save has ended
    // (Presses).
    const std::string line = failureLine(Step::print, {}, std::current_exception());
    const std::string saveFailure = converted->saveFailure();
    for (int i = 0; i < presses; ++i) {
      printLine(line);
      if (!saveFailure.empty()) printLine(saveFailure);
    }
    return;
  }
  try {
    put([&](Queue& queue) {
      queue.add({}, presses);
      queue.newestTable = std::move(converted);
    });
  } catch (...) {
    writeLine(failureLine(Step::print, {}, std::current_exception()), presses);
  }
}

void Console::printLine(const std::string& line, int presses) {
  try {
    put([&](Queue& queue) { queue.add(line, presses); });
  } catch (...) {
    writeLine(line, presses);  // no thread, or no memory, to queue it: better now than never
  }
}

template <typename Change>
void Console::put(Change&& change) {
  const std::lock_guard lock(m_mutex);
  if (!m_printer.joinable()) {
    m_printer = base::startThread("korvex console", [this] { printEachInTurn(); });
  }
  std::forward<Change>(change)(m_queue);
  m_wake.notify_one();
}

void Console::printEachInTurn() {
  for (;;) {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
    if (m_queue.empty()) return;
    const Answer answer = m_queue.take();
    lock.unlock();
    print(answer);
  }
}

void Console::finish() {
  {
    std::unique_lock lock(m_mutex);
    if (m_printer.joinable()) {
      m_finishing = true;
      m_wake.notify_one();
      lock.unlock();
      m_printer.join();
      lock.lock();
      m_finishing = false;
    }
  }
  if (const int dropped = m_dropped.exchange(0); dropped > 0) {
    writeLine("korvex: interrupted: " + std::to_string(dropped) +
              (dropped == 1 ? " table" : " tables") + " not printed\n");
  }
}

void Console::print(const Answer& answer) {
  if (!answer.table) {
    writeLine(answer.line, answer.count);
    return;
  }
  writeTable(*answer.table, answer.count);
}

void Console::writeTable(const Converted& converted, int count) {
  for (int i = 0; i < count; ++i) {
    // After an interrupt, the table under way stops at its next piece, and no other starts.
    // The line feed before the table goes with its first piece: a table that fails before
    // its first line prints nothing but its line.
    bool begun = false;
    const auto out = [this](std::string_view piece) {
      try {
        m_report(piece);
      } catch (const WriteFailed& failed) {
        if (failed.written > 0) m_lineOpen = piece[failed.written - 1] != '\n';
        throw;
      } catch (...) {
        m_lineOpen = true;  // how much went out is not known
        throw;
      }
      if (!piece.empty()) m_lineOpen = piece.back() != '\n';
    };
    const base::TextSink report = [&](std::string_view piece) {
      if (interrupted()) throw Interrupted();
      if (!std::exchange(begun, true)) out("\n");
      out(piece);
    };
    try {
      secondPass(converted, report, pressPool());
      report("\n");
    } catch (...) {
      // After an interrupt, whatever stopped the table (the interrupt itself, or a stream
      // that nothing waits for any more) is the interrupt's: counted, not worded.
      if (interrupted()) {
        ++m_dropped;
      } else {
        writeLine(failureLine(Step::print, {}, std::current_exception()));
      }
    }
    // Each press's answer: its table, then, where the export was not saved, the save's line.
    if (const std::string failure = converted.saveFailure(); !failure.empty()) writeLine(failure);
  }
}

void Console::writeLine(const std::string& line, int count) {
  for (int i = 0; i < count; ++i) {
    try {
      // A table cut short in a row ends that row first, where the line goes to the same reader.
      m_errors(m_oneStream && m_lineOpen.exchange(false) ? "\n" + line : line);
    } catch (const std::system_error&) {
      // Standard error is the last place to say anything: there is nowhere left to tell.
    }
  }
}
