#include "app/run.h"

#include <exception>
#include <memory>
#include <utility>

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include "app/console.h"
#include "app/input_text.h"
#include "app/save.h"
#include "app/worker.h"
#include "conversion/constants.h"
#include "conversion/convert.h"
#include "report/table.h"

namespace {

// The input text and the rows kept from it, shared by the report and the save, which read both
// at once on two threads and never change them.
struct Converted {
  explicit Converted(InputText read)
      : input(std::move(read)), conversion(conversion::convertExport(input.text())) {}

  const InputText input;
  const conversion::Conversion conversion;
};

// Saves run one at a time: two runs saving the same path never write at once.
Worker& saves() {
  // Never destroyed, like the console; finishRuns() waits for it.
  static auto* const worker = new Worker;
  return *worker;
}

// Every step of a run holds the run's `done`; the run's future finishes when the last one lets
// go: after the report and the save, after an error, or when the context is destroyed.
using RunDone = std::shared_ptr<QPromise<void>>;

// Reads the input on a thread of its own, which nobody waits for: opening a FIFO that nobody
// writes to blocks for ever, and must keep neither later runs nor the program's exit waiting.
QFuture<InputText> startRead(const QString& path) {
  auto promise = std::make_shared<QPromise<InputText>>();
  promise->start();
  QFuture<InputText> read = promise->future();
  startDetachedThread([promise, path] {
    try {
      promise->addResult(InputText::read(path));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return read;
}

// Calls `then` with `future` on `context`'s thread once it has finished. The watcher is a child
// of `context`, so a `context` destroyed first takes the call with it, on its own thread.
template <typename T, typename Then>
void whenFinished(QFuture<T> future, QObject* context, Then then) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, then = std::move(then)] {
                     watcher->deleteLater();
                     then(watcher->future());
                   });
  watcher->setFuture(std::move(future));
}

void startSave(const RunSetup& setup, const std::shared_ptr<const Converted>& converted,
               const RunDone& done) {
  Console& console = *setup.console;
  try {
    saves().post([&console, path = setup.outputPath, converted, done] {
      try {
        saveOutput(path, converted->conversion);
      } catch (...) {
        console.printFailure(std::current_exception());
      }
    });
  } catch (...) {
    console.printFailure(std::current_exception());
  }
}

void startReport(const RunSetup& setup, const std::shared_ptr<const Converted>& converted,
                 const RunDone& done) {
  setup.console->printReport([converted, done](const base::TextSink& out) {
    const conversion::Conversion& rows = converted->conversion;
    const report::Table table(rows.size(), rows.rows());  // rejects no rows before printing
    out("\n");
    table.write(out);
    out("\n");
  });
}

// The rest of a run, on the context's thread once the read has ended: convert, then save and
// report side by side.
void convertAndReport(const RunSetup& setup, const RunDone& done, QFuture<InputText> read) {
  std::shared_ptr<const Converted> converted;
  try {
    // takeResult() rethrows the read's error.
    converted = std::make_shared<const Converted>(read.takeResult());
  } catch (...) {
    setup.console->printFailure(std::current_exception());
    return;
  }
  startSave(setup, converted, done);
  startReport(setup, converted, done);
}

}  // namespace

RunSetup defaultRunSetup() {
  return {QString::fromUtf8(conversion::inputPath), QString::fromUtf8(conversion::outputPath),
          &standardConsole()};
}

QFuture<void> startRun(const RunSetup& setup, QObject* context) {
  auto* promise = new QPromise<void>;
  promise->start();
  QFuture<void> finished = promise->future();
  const RunDone done(promise, [](QPromise<void>* p) {
    p->finish();
    delete p;
  });

  try {
    whenFinished(startRead(setup.inputPath), context, [setup, done](QFuture<InputText> read) {
      convertAndReport(setup, done, std::move(read));
    });
  } catch (...) {
    setup.console->printFailure(std::current_exception());
  }
  return finished;
}

void finishRuns() {
  saves().finish();
  standardConsole().finish();
}
