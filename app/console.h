#pragma once
// The console: the one writer of the reports and of the error lines.

#include <exception>
#include <memory>
#include <string>

#include "app/worker.h"
#include "base/rows.h"

class Run;

/// Prints reports and error lines on a thread of its own, one at a time and in the order they
/// came, so that a slow or blocked reader never holds up the window and an error line never
/// lands inside a table. Nothing stays failed: each report and each line tries its stream
/// afresh.
///
/// Memory stays bounded whatever the reader does: a report that has not started is replaced
/// by a newer one of the same window, which then prints a table for the presses of both; so
/// at most two runs wait here for each window, the one printing and the newest.
class Console {
 public:
  /// Prints reports to `report` and error lines to `errors`. Each sink throws
  /// std::system_error when its stream fails.
  Console(base::TextSink report, base::TextSink errors);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Queues the report of converted `run`: a line feed, its table and a line feed, once for
  /// each press it answers. A failure ends the report alone with one error line ("cannot
  /// print the report: ..."). Holds the run until then.
  void printReport(std::shared_ptr<const Run> run);

  /// Queues one line, "korvex: " and what went wrong, for `error`: the error that ended a run
  /// or a part of it. This is the program's one handler of such errors; safe to call from any
  /// thread. Holds `run`, when given, until the line is printed. Where the console's thread
  /// cannot be started, the line is printed at once.
  void printFailure(std::exception_ptr error, std::shared_ptr<const Run> run = {});

  /// Waits until everything queued has been printed. Nothing may be queued after it.
  void finish() { m_printer.finish(); }

 private:
  struct Job {
    Console* console;
    std::shared_ptr<const Run> run;  // the run this line or report belongs to
    std::string line;                // an error line, or empty for a report
    int tables = 0;                  // a report: how many times its table is printed

    bool replaces(const Job& older) const;
    void absorb(Job&& older) { tables += older.tables; }
    void operator()() const;
  };

  void writeReport(const Run& run, int tables) const;
  void writeLine(const std::string& line) const;

  base::TextSink m_report;
  base::TextSink m_errors;
  Worker<Job> m_printer;  // last: finishes its jobs while the sinks exist
};

/// Returns the program's console: standard output and standard error, written with no buffer
/// in between.
Console& standardConsole();

/// Readies the process's standard streams, first thing in main: a standard stream that was
/// closed at start is opened on the null device (else the next file opened, such as the
/// display's connection, would take its place and get the report); a closed reader or a file
/// size limit then fails a write instead of ending the program (SIGPIPE, SIGXFSZ ignored); on
/// Windows, standard output takes bytes as they are (no CR before LF) and the console shows
/// UTF-8.
void prepareStandardStreams();
