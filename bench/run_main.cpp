// Performs exactly one run, as a press of the button does, on the paths given:
// korvex_bench_run INPUT OUTPUT. The report goes to standard output; errors and the time from
// the start of the run until it has finished (report printed, output saved) to standard error.

#include <iostream>
#include <sstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>

#include "app/run.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: korvex_bench_run INPUT OUTPUT\n";
    return 2;
  }
  std::ostringstream errors;
  const RunSetup setup{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &std::cout,
                       &errors};
  QFutureWatcher<void> run;
  QElapsedTimer timer;
  QObject::connect(&run, &QFutureWatcherBase::finished, &application, [&timer] {
    std::cerr << "run: " << static_cast<double>(timer.nsecsElapsed()) / 1e6 << " ms\n";
    QCoreApplication::quit();
  });
  timer.start();
  run.setFuture(startRun(setup, &application));
  QCoreApplication::exec();
  std::cerr << errors.str();
  return errors.str().empty() ? 0 : 1;
}
