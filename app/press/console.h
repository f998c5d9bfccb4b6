#pragma once
// The console: the one writer of the tables and of the error lines, on a thread of its own.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/system/process.h"  // WriteFailed
#include "base/rows.h"

struct Converted;

/// Prints tables and error lines on a thread of its own, one at a time, whole, and in the
/// order they came, so that a slow or blocked reader never holds up the window and an error
/// line never lands inside a table. Nothing stays failed: each table and each line tries its
/// stream afresh.
///
/// Memory stays bounded whatever the reader does: the tables that wait are all printed from
/// the newest read they were given (Converted), so one waits here at the most, beside the one
/// being printed; each holds its table's measures and its input's checksums, no row and no
/// open file. Each table or line keeps its place among the others.
class Console {
 public:
  /// Prints tables to `report` and error lines to `errors`. Each sink throws std::system_error
  /// (WriteFailed, where it can tell how much went out) when its stream fails. `oneStream`:
  /// both reach one reader (a terminal, `2>&1 | tee`), where a line after a table cut short
  /// starts on a line of its own. `interruption`, where given, turns non-zero at an interrupt:
  /// from then on the table being printed stops at its next piece, and the tables queued are
  /// not printed; the lines still are. finish() says how many tables went so.
  Console(base::TextSink report, base::TextSink errors, bool oneStream = false,
          const std::atomic<int>* interruption = nullptr);
  /// Prints what waits first (finish).
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Queues the table of `converted` for `presses` presses: for each, a line feed, the table
  /// and a line feed, or, where that fails, one line that says why ("cannot print the
  /// report: ..."); then the line of the export's save where it failed. An export of no rows
  /// gets the table's own line instead ("rows: Must not be empty"). Safe to call from any
  /// thread.
  void printTable(std::shared_ptr<const Converted> converted, int presses);

  /// Queues `line` (failureLine, app/press/failure.h) for `presses` presses. Safe to call from any
  /// thread. Where the console's thread cannot be started, the line is written at once.
  void printLine(const std::string& line, int presses = 1);

  /// Whether the interrupt came. Safe to call from any thread.
  bool interrupted() const { return m_interruption != nullptr && *m_interruption != 0; }

  /// Counts `tables` tables that an interrupt kept from being read at all among those finish()
  /// says were not printed. Safe to call from any thread.
  void dropTables(int tables) { m_dropped += tables; }

  /// Waits until everything queued has been printed; after an interrupt, then prints one line
  /// for the tables that were not printed whole, where there were any ("korvex: interrupted: 2
  /// tables not printed").
  void finish();

 private:
  // One answer, printed `count` times: a table where `line` is empty.
  struct Answer {
    std::string line;
    int count = 0;
    std::shared_ptr<const Converted> table;  // set when the printer takes it
  };
  // What waits for the console, in order. Neighbours alike are one answer of a larger count.
  struct Queue {
    std::deque<Answer> answers;
    std::shared_ptr<const Converted> newestTable;  // what every waiting table prints

    bool empty() const { return answers.empty(); }
    void add(std::string line, int count);
    Answer take();
  };

  // Calls `change(queue)` under the lock and wakes the printer's thread, which the first call
  // starts. Where no thread can be started, throws as base::startThread does and changes
  // nothing; a later call tries again.
  template <typename Change>
  void put(Change&& change);
  void printEachInTurn();  // the printer's thread
  void print(const Answer& answer);
  void writeTable(const Converted& converted, int count);
  void writeLine(const std::string& line, int count = 1);

  base::TextSink m_report;
  base::TextSink m_errors;
  const bool m_oneStream;
  std::atomic<bool> m_lineOpen = false;  // the report's last byte out ends no line
  const std::atomic<int>* const m_interruption;
  std::atomic<int> m_dropped = 0;  // the tables not printed whole since the interrupt
  std::mutex m_mutex;
  std::condition_variable m_wake;
  Queue m_queue;
  bool m_finishing = false;
  std::thread m_printer;  // last: started once the members it uses exist
};
