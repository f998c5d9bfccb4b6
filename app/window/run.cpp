#include "app/window/run.h"

#include <string_view>
#include <utility>

#include <QObject>

#include "app/press/console.h"
#include "app/press/presses.h"
#include "app/system/process.h"

namespace {

// The end for exit() and a fatal Qt message, which leave main without runUntilClosed: every
// press is answered as at a close before the process ends; a read that its file system holds
// is left, with its line.
bool finishAbruptly() {
  const bool ended = finishEveryRead();
  standardConsole().finish();
  return ended;
}

}  // namespace

Console& standardConsole() {
  static Console console([](std::string_view text) { writeStandard(1, text, true); },
                         [](std::string_view text) { writeStandard(2, text, false); },
                         standardStreamsAreOne(), &interruption());
  return console;
}

void prepareProgram() {
  standardConsole();  // made before the end that exit() runs, so that it goes after it
  prepareProcess(finishAbruptly);
}

int runUntilClosed(std::unique_ptr<QObject> window) {
  const int status = runEventLoop();
  // The presses first: each one is answered, its save finished (or left, with a line, where
  // its file system does not answer).
  const bool ended = finishEveryRead();
  window.reset();
  {
    const InterruptEndsWrites ending;  // the console's writes that an interrupt finds blocked
    standardConsole().finish();
  }
  return endProcess(status, ended);
}
