#include "app/press/presses.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/press/console.h"
#include "app/press/converted.h"
#include "app/press/failure.h"
#include "app/press/first_pass.h"
#include "app/system/input.h"
#include "base/pool.h"

// What a window's read thread shares with the window's thread and with the end, under its
// mutex: the presses it owes, and whether it is to end. The thread is joined by the end
// (finish), so nothing that saves runs on a thread that nobody waits for.
struct Presses::Reads {
  explicit Reads(PressSetup pressSetup) : setup(std::move(pressSetup)) {}

  const PressSetup setup;
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;         // presses made that no read has taken
  int reading = 0;         // the presses the read under way answers
  bool finishing = false;  // the thread ends once it owes nothing
  bool left = false;       // the end stopped waiting for it: it tells nobody any more
  std::mutex oneEnd;       // one end at a time: the window's close, exit(), a fatal message
  std::thread thread;
  std::atomic<Step> step = Step::open;  // where the read under way is, for the end's line

  void run();
  void read(int presses);
  bool finish(std::chrono::steady_clock::time_point deadline);
};

namespace {

// The reads of every window that exists, for the end (finishEveryRead).
std::mutex everyReadMutex;
std::vector<std::shared_ptr<Presses::Reads>> everyRead;

// Whether this thread is a read thread: the end does not wait for itself (exit() called on one).
thread_local bool onReadThread = false;

}  // namespace

void Presses::Reads::run() {
  onReadThread = true;
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return waiting > 0 || finishing; });
    if (waiting == 0 || left) return;
    const int presses = std::exchange(waiting, 0);
    reading = presses;
    lock.unlock();
    read(presses);
    lock.lock();
    reading = 0;
    changed.notify_all();
  }
}

// One read, answering `presses` presses: its steps in order, each returning what it made.
// After an interrupt a read that has not begun is not begun: its tables are counted as not
// printed. The export of a table goes to the console before the save is synced (the table
// need not wait for the disk); one of no rows, whose answer is a line, with its save's
// outcome. Whatever happens, the save's outcome is set before the export is let go.
void Presses::Reads::read(int presses) {
  Console& console = *setup.console;
  if (console.interrupted()) {
    console.dropTables(presses);
    return;
  }
  // A read that the end has left answers nobody: the process ends without it.
  const auto answer = [this](const auto& print) {
    const std::lock_guard lock(mutex);
    if (!left) print();
  };
  std::string failure;
  try {
    step = Step::open;
    InputFile input(setup.inputPath);
    step = Step::write;
    Save save(setup.outputPath);
    step = Step::read;
    std::promise<std::string> saved;
    std::shared_ptr<const Converted> converted;
    try {
      converted = firstPass(input, setup.inputPath, save, saved.get_future().share());
    } catch (...) {
      step = failureOf(std::current_exception()) == Failure::toRead ? Step::read : Step::convert;
      throw;
    }
    const bool hasTable = converted->rows() > 0;
    if (hasTable) answer([&] { console.printTable(converted, presses); });
    step = Step::write;
    std::string outcome;
    try {
      outcome = save.commit();
    } catch (...) {  // no memory to word it: the line that needs none
      outcome = "korvex: cannot write file: not enough memory\n";
    }
    saved.set_value(std::move(outcome));
    if (!hasTable) answer([&] { console.printTable(std::move(converted), presses); });
  } catch (...) {
    failure = failureLine(step, setup.inputPath, std::current_exception());
  }
  if (!failure.empty()) answer([&] { console.printLine(failure, presses); });
}

// Tells the thread to end once it owes nothing, and waits for it until `deadline`. Returns
// false where the read under way did not end by then: it is left, with its line, and the
// thread is let go (the process ends without it).
bool Presses::Reads::finish(std::chrono::steady_clock::time_point deadline) {
  const std::lock_guard one(oneEnd);
  std::unique_lock lock(mutex);
  if (!thread.joinable()) return true;
  finishing = true;
  changed.notify_all();
  if (onReadThread) {  // exit() on the read thread itself: it ends with the process
    thread.detach();
    return true;
  }
  const bool ended =
      changed.wait_until(lock, deadline, [this] { return waiting == 0 && reading == 0; });
  if (!ended) {
    left = true;
    const Step at = step;
    const std::string line =
        failureLine(at, at == Step::write ? setup.outputPath : setup.inputPath,
                    std::make_exception_ptr(Reason("the file system did not answer within " +
                                                   std::to_string(readsBound.count()) + " s")));
    lock.unlock();
    setup.console->printLine(line);
    thread.detach();
    return false;
  }
  lock.unlock();
  thread.join();
  return true;
}

Presses::Presses(PressSetup setup) : m_reads(std::make_shared<Reads>(std::move(setup))) {
  const std::lock_guard lock(everyReadMutex);
  everyRead.push_back(m_reads);
}

Presses::~Presses() {
  m_reads->finish(std::chrono::steady_clock::now() + readsBound);
  const std::lock_guard lock(everyReadMutex);
  std::erase(everyRead, m_reads);
}

const PressSetup& Presses::setup() const { return m_reads->setup; }

void Presses::press() {
  Reads& reads = *m_reads;
  std::unique_lock lock(reads.mutex);
  ++reads.waiting;
  if (reads.thread.joinable()) {
    reads.changed.notify_all();
    return;
  }
  try {
    // The thread runs until the end; it holds the shared state, which the end may let go of.
    reads.thread = base::startThread("korvex read", [read = m_reads] { read->run(); });
  } catch (...) {
    const int presses = std::exchange(reads.waiting, 0);
    lock.unlock();
    reads.setup.console->printLine(
        failureLine(Step::read, reads.setup.inputPath, std::current_exception()), presses);
  }
}

bool Presses::idle() const {
  const std::lock_guard lock(m_reads->mutex);
  return m_reads->waiting == 0 && m_reads->reading == 0;
}

bool finishEveryRead(std::chrono::steady_clock::duration bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<std::shared_ptr<Presses::Reads>> reads;
  {
    const std::lock_guard lock(everyReadMutex);
    reads = everyRead;
  }
  bool ended = true;
  for (const auto& read : reads) ended = read->finish(deadline) && ended;
  return ended;
}
