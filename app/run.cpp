#include "app/run.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <QException>
#include <QFile>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent>

#include "conversion/constants.h"
#include "conversion/convert.h"
#include "report/table.h"

namespace {

[[noreturn]] void throwFileError(std::string_view what, const QString& path,
                                 const QFileDevice& file) {
  throw std::runtime_error(std::string(what) + " file \"" + path.toStdString() +
                           "\": " + file.errorString().toStdString());
}

QByteArray readInput(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throwFileError("cannot open", path, file);
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throwFileError("cannot read", path, file);
  return bytes;
}

// QSaveFile writes a temporary file beside the target and renames it over the target only
// when everything was written: a failed save leaves the earlier output as it was.
void saveOutput(const QString& path, const std::string& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throwFileError("cannot write", path, file);
  const auto size = static_cast<qint64>(text.size());
  if (file.write(text.data(), size) != size || !file.commit()) {
    throwFileError("cannot write", path, file);
  }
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

void printReport(const conversion::Rows& rows, std::ostream& out) {
  const report::Table table(rows);  // rejects an empty list before anything is printed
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

QFuture<void> startRun(const RunSetup& setup, QObject* context) {
  // Every step of the run holds `done`; the run's future finishes when the last one lets go:
  // after the report and the save, after an error, or when `context` is destroyed.
  auto* promise = new QPromise<void>;
  promise->start();
  QFuture<void> finished = promise->future();
  std::shared_ptr<QPromise<void>> done(promise, [](QPromise<void>* p) {
    p->finish();
    delete p;
  });

  whenFinished(
      QtConcurrent::run(readInput, setup.inputPath), context,
      [setup, context, done](QFuture<QByteArray> read) {
        try {
          const QByteArray text = read.result();  // rethrows the read's error
          conversion::Conversion result = conversion::convertExport(
              std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
          whenFinished(QtConcurrent::run(saveOutput, setup.outputPath, std::move(result.output)),
                       context, [errors = setup.errors, done](QFuture<void> save) {
                         try {
                           save.waitForFinished();  // rethrows the save's error
                         } catch (...) {
                           reportFailure(*errors, std::current_exception());
                         }
                       });
          printReport(result.rows, *setup.report);
        } catch (...) {
          reportFailure(*setup.errors, std::current_exception());
        }
      });
  return finished;
}
