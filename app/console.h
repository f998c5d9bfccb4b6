#pragma once
// The console: the one writer of the reports and of the error lines that runs print.

#include <exception>
#include <mutex>

#include "app/worker.h"
#include "base/rows.h"

/// Prints reports whole, one at a time and in the order they were queued, on a thread of its
/// own, so that a slow or blocked reader never holds up the window; and prints error lines at
/// once. Nothing stays failed: each report and each line tries its stream afresh.
class Console {
 public:
  /// Prints reports to `report` and error lines to `errors`. Each sink throws
  /// std::system_error when its stream fails.
  Console(base::TextSink report, base::TextSink errors);

  /// Queues a report: `write` is later called on the console's thread with the report's
  /// sink, and writes the whole report to it. A failure while writing ends that report alone
  /// and prints one error line ("cannot print the report: ..."). `write` must stay valid
  /// until it has run. Where no thread can be started, prints that error line instead.
  void printReport(std::function<void(const base::TextSink&)> write);

  /// Prints one line, "korvex: " and what went wrong, for `error`: the error that ended a run
  /// or a part of it. This is the program's one handler of such errors. Safe to call from any
  /// thread.
  void printFailure(std::exception_ptr error);

  /// Waits until every queued report has been printed.
  void finish() { m_reports.finish(); }

 private:
  base::TextSink m_report;
  base::TextSink m_errors;
  std::mutex m_errorsMutex;  // keeps each error line whole
  Worker m_reports;
};

/// Returns the program's console: standard output and standard error, written with no buffer
/// in between. It lives as long as the program.
Console& standardConsole();

/// Readies the process's standard streams, once, before any run: a closed reader of standard
/// output then fails the write instead of ending the program (SIGPIPE is ignored), and on
/// Windows the console shows UTF-8.
void prepareStandardStreams();
