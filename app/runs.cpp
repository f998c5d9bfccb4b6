#include "app/runs.h"

#include <exception>
#include <new>
#include <utility>

#include <QFutureWatcher>
#include <QPromise>

#include "app/console.h"

QFuture<void> Runs::press() {
  // Nothing may reach the event loop: a press that cannot even be queued (no memory for it)
  // says so in a line like any other failure.
  try {
    return answer();
  } catch (...) {
    m_setup.console->printFailure(std::current_exception());
    return QtFuture::makeReadyFuture();
  }
}

QFuture<void> Runs::answer() {
  if (m_reading) {
    // Where either file cannot be told, the press waits: that never reads a file twice at once.
    const FileId now = fileIdAt(m_setup.inputPath);
    if (!now || !m_readingFile || *now == *m_readingFile) {
      if (!m_next) m_next = std::make_shared<Run>(m_setup);
      return m_next->addPress();
    }
  }
  auto run = std::make_shared<Run>(m_setup);
  QFuture<void> answered = run->addPress();
  if (m_reading) {
    // Another file is at the path: the read under way is dropped, its presses answered here.
    run->takePresses(*m_reading);
    if (m_next) run->takePresses(*std::exchange(m_next, nullptr));
    m_reading.reset();
  }
  startReading(std::move(run));
  return answered;
}

// Reads on a thread of its own, which nobody waits for: opening a FIFO that nobody writes to
// blocks for ever, and must keep neither later runs nor the program's exit waiting. The result
// comes back on this object's thread through a watcher that is its child, so that a window
// gone first takes the delivery with it. (QFuture::then with a context object would do the
// same, but asserts in Qt 6.4 when the context is destroyed first.)
void Runs::startReading(std::shared_ptr<Run> run) {
  auto read = std::make_shared<QPromise<InputText>>();
  read->start();
  auto* watcher = new QFutureWatcher<InputText>(this);
  connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, run] {
    watcher->deleteLater();
    readEnded(run, watcher->future());
  });
  watcher->setFuture(read->future());
  m_readingFile = fileIdAt(m_setup.inputPath);
  try {
    startDetachedThread([read, path = m_setup.inputPath] {
      try {
        read->addResult(InputText::read(path));
      } catch (...) {
        read->setException(std::current_exception());
      }
      read->finish();
    });
  } catch (const std::exception& e) {
    delete watcher;
    m_setup.console->printFailure(
        std::make_exception_ptr(fileError("cannot read", m_setup.inputPath, e.what())), run);
    return;
  }
  m_reading = std::move(run);
}

void Runs::readEnded(const std::shared_ptr<Run>& run, QFuture<InputText> read) {
  if (run != m_reading) return;  // dropped for a newer file
  m_reading.reset();
  try {
    run->convert(read.takeResult());  // takeResult() rethrows the read's error
    saveAndReport(run);
  } catch (const std::bad_alloc&) {
    m_setup.console->printFailure(std::make_exception_ptr(fileError(
                                      "cannot convert", m_setup.inputPath, "not enough memory")),
                                  run);
  } catch (...) {
    m_setup.console->printFailure(std::current_exception(), run);
  }
  if (m_next) startReading(std::exchange(m_next, nullptr));
}
