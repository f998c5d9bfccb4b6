#include "app/run.h"

#include <exception>
#include <new>
#include <utility>

#include <QDir>

#include "app/console.h"
#include "app/files.h"
#include "app/save.h"
#include "app/worker.h"
#include "conversion/constants.h"

namespace {

// A save waiting for the save thread. A newer save of the same output replaces one that has
// not started: only the last one's rows would stay, and the older run's memory is let go.
struct SaveJob {
  std::shared_ptr<const Run> run;

  bool replaces(const SaveJob& older) const {
    return older.run->setup().outputPath == run->setup().outputPath;
  }
  void absorb(SaveJob&& /*older*/) {}
  void operator()() const {
    try {
      saveOutput(run->setup().outputPath, run->conversion());
    } catch (const std::bad_alloc&) {
      run->setup().console->printFailure(
          std::make_exception_ptr(
              fileError("cannot write", run->setup().outputPath, "not enough memory")),
          run);
    } catch (...) {
      run->setup().console->printFailure(std::current_exception(), run);
    }
  }
};

// Saves run one at a time, in the order the runs were converted: two runs saving the same
// path never write at once, and the last run's rows are the ones that stay.
Worker<SaveJob>& saves() {
  static Worker<SaveJob> worker;  // finishRuns() finishes it before main returns
  return worker;
}

// The fixed paths are written as on Unix. On Windows they name the current drive's root
// ("C:\home\tivro\..."): made absolute once here, so that every file call gets a path of the
// platform's own, not one that a layer below might take for a path of another system.
QString platformPath(std::string_view path) {
  const QString fixed = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
#ifdef _WIN32
  return QDir::cleanPath(QDir::current().absoluteFilePath(fixed));
#else
  return fixed;
#endif
}

}  // namespace

Run::~Run() {
  for (QPromise<void>& press : m_presses) press.finish();
}

QFuture<void> Run::addPress() {
  QPromise<void>& press = m_presses.emplace_back();
  press.start();
  return press.future();
}

void Run::takePresses(Run& other) {
  for (QPromise<void>& press : other.m_presses) m_presses.push_back(std::move(press));
  other.m_presses.clear();
}

void Run::convert(InputText input) {
  m_input = std::move(input);
  m_conversion.emplace(conversion::convertExport(m_input.text()));
}

void saveAndReport(const std::shared_ptr<const Run>& run) {
  Console& console = *run->setup().console;
  try {
    saves().post(SaveJob{run});
  } catch (const std::exception& e) {
    console.printFailure(
        std::make_exception_ptr(fileError("cannot write", run->setup().outputPath, e.what())), run);
  }
  console.printReport(run);
}

RunSetup defaultRunSetup() {
  return {platformPath(conversion::inputPath), platformPath(conversion::outputPath),
          &standardConsole()};
}

void finishRuns() {
  saves().finish();
  standardConsole().finish();
}
