#include "app/console.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/cores.h"
#include "app/export.h"
#include "app/failure.h"
#include "app/second_pass.h"
#include "report/table.h"

namespace {

// Thrown into a table's writing by the console's interrupt.
struct Interrupted {};

}  // namespace

Console::Console(base::TextSink report, base::TextSink errors, bool oneStream)
    : m_report(std::move(report)),
      m_errors(std::move(errors)),
      m_oneStream(oneStream),
      m_printer([this](const Answer& answer) { print(answer); }) {}

void Console::Slot::add(std::string line, int count) {
  if (!answers.empty() && answers.back().line == line) {
    answers.back().count += count;
  } else {
    answers.push_back({std::move(line), count, nullptr});
  }
}

Console::Answer Console::Slot::take() {
  Answer answer = std::move(answers.front());
  answers.pop_front();
  if (answer.line.empty()) {
    answer.table = newestTable;
    // The newest export is let go once no table waits for it.
    if (std::ranges::none_of(answers, [](const Answer& a) { return a.line.empty(); })) {
      newestTable.reset();
    }
  }
  return answer;
}

void Console::printTable(std::shared_ptr<const Export> exported, int presses) {
  try {
    report::Table::requireRows(exported->rows());
  } catch (...) {
    // No table to wait: the export is let go at once. Its save has ended (Presses).
    const std::string line = failureLine(Step::print, {}, std::current_exception());
    const std::string saveFailure = exported->saveFailure();
    for (int i = 0; i < presses; ++i) {
      printLine(line);
      if (!saveFailure.empty()) printLine(saveFailure);
    }
    return;
  }
  try {
    m_printer.put([&](Slot& slot) {
      slot.add({}, presses);
      slot.newestTable = std::move(exported);
    });
  } catch (...) {
    writeLine(failureLine(Step::print, {}, std::current_exception()), presses);
  }
}

void Console::printLine(const std::string& line, int presses) {
  try {
    m_printer.put([&](Slot& slot) { slot.add(line, presses); });
  } catch (...) {
    writeLine(line, presses);  // no thread, or no memory, to queue it: better now than never
  }
}

void Console::interrupt() { m_interrupted = true; }

void Console::finish() {
  m_printer.finish();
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

void Console::writeTable(const Export& exported, int count) {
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
      if (m_interrupted) throw Interrupted();
      if (!std::exchange(begun, true)) out("\n");
      out(piece);
    };
    try {
      ::writeTable(exported, report, pressPool());
      report("\n");
    } catch (...) {
      // After an interrupt, whatever stopped the table (the interrupt itself, or a stream
      // that nothing waits for any more) is the interrupt's: counted, not worded.
      if (m_interrupted) {
        ++m_dropped;
      } else {
        writeLine(failureLine(Step::print, {}, std::current_exception()));
      }
    }
    // Each press's answer: its table, then, where the export was not saved, the save's line.
    if (const std::string failure = exported.saveFailure(); !failure.empty()) writeLine(failure);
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
