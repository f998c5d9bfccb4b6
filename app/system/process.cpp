// What the process does alike on every platform: the interrupt's record, and the hooks of an
// end that leaves main without its return. The rest is process_posix.cpp or
// process_windows.cpp, whichever the build chooses.
#include "app/system/process.h"

#include <cstdlib>

#include <QString>
#include <QtGlobal>

#include "app/system/interrupt.h"

std::atomic<int> interruptedBy = 0;
std::atomic<std::int64_t> interruptedAt = 0;

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free,
              "an interrupt is taken in a signal handler");

// Signals that come within this of the first are the same interrupt: a terminal's close sends
// SIGHUP twice (to the session's leader and to the foreground group) and SIGCONT, a logout
// SIGTERM then SIGHUP. A second Ctrl+C typed after it is a later one.
constexpr std::int64_t togetherNanos = 1'000'000'000;

bool (*abruptEnd)() = nullptr;

// The end for exit(), which leaves main without its return: Qt calls exit(1) where the
// display's connection breaks. A read that still runs may use anything that exit() destroys.
void atExit() {
  if (!abruptEnd()) std::_Exit(1);
}

QtMessageHandler previousMessageHandler = nullptr;

// Qt's messages go where they went; a fatal one, after which Qt aborts the process, first
// runs the abrupt end's hook.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  previousMessageHandler(type, context, message);
  if (type == QtFatalMsg) abruptEnd();
}

}  // namespace

const std::atomic<int>& interruption() { return interruptedBy; }

Interrupt takeInterrupt(int how) {
  const std::int64_t now = monotonicNanos();
  int none = 0;
  if (interruptedBy.compare_exchange_strong(none, how)) {
    interruptedAt = now;
    return Interrupt::first;
  }
  const std::int64_t first = interruptedAt;  // 0: the first is being taken at this moment
  return first == 0 || now - first < togetherNanos ? Interrupt::same : Interrupt::later;
}

void callBeforeAbruptEnd(bool (*beforeAbruptEnd)()) {
  if (beforeAbruptEnd == nullptr) return;
  abruptEnd = beforeAbruptEnd;
  std::atexit(atExit);
  previousMessageHandler = qInstallMessageHandler(onMessage);
}
