#pragma once
// One conversion run: read the export, convert it, save it, and print the report.

#include <exception>
#include <ostream>

#include <QFuture>
#include <QString>

class QObject;

/// Where a run reads and writes, and where it prints.
struct RunSetup {
  QString inputPath;
  QString outputPath;
  std::ostream* report;  ///< receives a line feed, the report table and a line feed
  std::ostream* errors;  ///< receives one line per error that ends a run or its write
};

/// Returns the program's setup: the fixed paths, standard output and standard error.
RunSetup defaultRunSetup();

/// Starts one run and returns at once. The input is read on a worker thread; the conversion
/// and the report follow on `context`'s thread, while the output is saved on a worker thread.
/// A run whose `context` is destroyed before its input arrives is abandoned. Errors end the
/// run (or the save alone) and are printed to `setup.errors`; none leave this function or the
/// returned future, which finishes when the report is printed and the output saved, or failed.
QFuture<void> startRun(const RunSetup& setup, QObject* context);

/// Prints one line for `error` to `errors`: the program's handler for errors that end a run.
void reportFailure(std::ostream& errors, std::exception_ptr error);
