// Performs exactly one press, as the button does, on the paths given:
// korvex_bench_run INPUT OUTPUT. The report goes to standard output; errors and the time from
// the press until it has been answered (report printed, output saved) to standard error.

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string_view>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/press/console.h"
#include "app/press/presses.h"
#include "app/system/process.h"

int main(int argc, char* argv[]) {
  prepareProcess();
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
  QElapsedTimer timer;
  timer.start();
  {
    Presses presses(
        PressSetup{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &console});
    presses.press();
  }  // the press is answered, its save finished
  console.finish();
  std::fflush(stdout);
  std::cerr << "run: " << static_cast<double>(timer.nsecsElapsed()) / 1e6 << " ms\n";
  return failed ? 1 : 0;
}
