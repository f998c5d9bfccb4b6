#pragma once
// One conversion run: read the export, convert it, save it, and print the report.

#include <QFuture>
#include <QString>

class Console;
class QObject;

/// Where a run reads and writes, and where it prints.
struct RunSetup {
  QString inputPath;
  QString outputPath;
  Console* console;  ///< prints the report and the errors; outlives every run
};

/// Returns the program's setup: the fixed paths and the standard console.
RunSetup defaultRunSetup();

/// Starts one run and returns at once. The input is read on a thread of its own, so a read
/// that never ends holds up nothing else; the conversion follows on `context`'s thread, then
/// the save (on the saves' thread, one save at a time) and the report (on the console's
/// thread) go on side by side. A run whose `context` is destroyed before its input arrives is
/// abandoned. Errors end the run (or the save, or the report, alone) and are printed by the
/// console; none leave this function or the returned future, which finishes when the report is
/// printed and the output saved, or failed.
QFuture<void> startRun(const RunSetup& setup, QObject* context);

/// Waits until the saves and the reports that runs have started are done, before the program
/// exits.
void finishRuns();
