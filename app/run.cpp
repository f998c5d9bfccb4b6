#include "app/run.h"

#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include <QException>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include "app/file_error.h"
#include "app/input_text.h"
#include "conversion/constants.h"
#include "conversion/convert.h"
#include "conversion/serialize.h"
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

// QSaveFile writes a temporary file beside the target and renames it over the target only
// when everything was written: a failed save leaves the earlier output as it was.
// Unbuffered, so that every write reaches the file system and reports its own failure: with a
// buffer, Qt 6.4's commit() ignores a failed final flush (a full disk) and renames a truncated
// file over the target.
void saveOutput(const QString& path, const std::shared_ptr<const Converted>& converted) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    throwFileError("cannot write", path, file);
  }
  conversion::serializeRows(converted->conversion, [&](std::string_view piece) {
    const auto size = static_cast<qint64>(piece.size());
    if (file.write(piece.data(), size) != size) throwFileError("cannot write", path, file);
  });
  if (!file.commit()) throwFileError("cannot write", path, file);
}

// A read may never end: opening a FIFO that nobody writes to blocks. Reads therefore run on a
// pool of their own that is never destroyed, so the program's exit does not wait for them.
// Saves always end; they run on the global pool, which exit waits for, so none is cut short.
QThreadPool* readPool() {
  static auto* const pool = new QThreadPool;
  return pool;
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

void printReport(const conversion::Conversion& rows, std::ostream& out) {
  const report::Table table(rows.size(), rows.lineRows());  // rejects no rows before printing
  out << '\n';
  table.write(out);
  out << '\n';
  out.flush();
}

}  // namespace

RunSetup defaultRunSetup() {
  return {QString::fromUtf8(conversion::inputPath), QString::fromUtf8(conversion::outputPath),
          &std::cout, &std::cerr};
}

void reportFailure(std::ostream& errors, std::exception_ptr error) {
  std::string line = "korvex: ";
  try {
    std::rethrow_exception(std::move(error));
  } catch (const QUnhandledException& e) {
    // QtConcurrent wraps exceptions thrown on its workers.
    if (e.exception()) return reportFailure(errors, e.exception());
    line += "unknown error";
  } catch (const std::exception& e) {
    line += e.what();
  } catch (...) {
    line += "unknown error";
  }
  errors << line << '\n' << std::flush;
}

namespace {

// Every step of a run holds the run's `done`; the run's future finishes when the last one lets
// go: after the report and the save, after an error, or when the context is destroyed.
using RunDone = std::shared_ptr<QPromise<void>>;

// The save's end, on the context's thread: its error, if any, goes to the handler.
void finishSave(std::ostream& errors, QFuture<void> save) {
  try {
    save.waitForFinished();  // rethrows the save's error
  } catch (...) {
    reportFailure(errors, std::current_exception());
  }
}

// The rest of a run, on the context's thread once the read has ended: convert, start the save,
// and print the report while the save runs.
void convertAndReport(const RunSetup& setup, QObject* context, const RunDone& done,
                      QFuture<InputText> read) {
  try {
    // takeResult() rethrows the read's error.
    const auto converted = std::make_shared<const Converted>(read.takeResult());
    // The save holds `done` too: the run has not finished before the save has.
    whenFinished(QtConcurrent::run(saveOutput, setup.outputPath, converted), context,
                 [errors = setup.errors, done](QFuture<void> save) {
                   finishSave(*errors, std::move(save));
                 });
    printReport(converted->conversion, *setup.report);
  } catch (...) {
    reportFailure(*setup.errors, std::current_exception());
  }
}

}  // namespace

QFuture<void> startRun(const RunSetup& setup, QObject* context) {
  auto* promise = new QPromise<void>;
  promise->start();
  QFuture<void> finished = promise->future();
  const RunDone done(promise, [](QPromise<void>* p) {
    p->finish();
    delete p;
  });

  whenFinished(QtConcurrent::run(readPool(), &InputText::read, setup.inputPath), context,
               [setup, context, done](QFuture<InputText> read) {
                 convertAndReport(setup, context, done, std::move(read));
               });
  return finished;
}
