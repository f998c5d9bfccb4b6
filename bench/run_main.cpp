// Performs exactly one run, as a press of the button does, on the paths given:
// korvex_bench_run INPUT OUTPUT. The report goes to standard output; errors and the time from
// the start of the run until it has finished (report printed, output saved) to standard error.

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string_view>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>

#include "app/console.h"
#include "app/runs.h"

int main(int argc, char* argv[]) {
  prepareStandardStreams();
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: korvex_bench_run INPUT OUTPUT\n";
    return 2;
  }
  std::atomic<bool> failed = false;
  Console console([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
                  [&failed](std::string_view text) {
                    failed = true;
                    std::fwrite(text.data(), 1, text.size(), stderr);
                  });
  const RunSetup setup{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &console};
  QFutureWatcher<void> run;
  QElapsedTimer timer;
  QObject::connect(&run, &QFutureWatcherBase::finished, &application, [&timer] {
    std::fflush(stdout);
    std::cerr << "run: " << static_cast<double>(timer.nsecsElapsed()) / 1e6 << " ms\n";
    QCoreApplication::quit();
  });
  timer.start();
  Runs runs(setup);
  run.setFuture(runs.press());
  QCoreApplication::exec();
  return failed ? 1 : 0;
}
