#include "app/presses.h"

#include <exception>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QEvent>

#include "app/console.h"
#include "app/export.h"
#include "app/failure.h"
#include "app/stage.h"

namespace {

const auto readEnded = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// What a read's thread shares with the window's, under its mutex: the result, and whom to
// tell. The event that tells is made on the window's thread, so that the event loop frees
// memory of its own thread; the read's thread only posts it.
struct Presses::Read {
  std::mutex mutex;
  std::condition_variable changed;
  Presses* receiver = nullptr;  // null once the presses are gone: the read tells nobody
  std::unique_ptr<QEvent> ended = std::make_unique<QEvent>(readEnded);
  bool saving = false;  // the input is open: the file system answers, and the save is under way
  bool done = false;
  std::shared_ptr<const Export> exported;
  std::string failure;      // the line, where the read failed
  std::string saveFailure;  // the line, where only the save failed
};

Presses::Presses(PressSetup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

Presses::~Presses() {
  if (!m_read) return;
  std::unique_lock lock(m_read->mutex);
  m_read->receiver = nullptr;
  m_read->changed.wait(lock, [&read = *m_read] { return !read.saving || read.done; });
}

void Presses::press() {
  ++m_waiting;
  if (m_reading == 0) startRead();
}

// Reads on a thread that nobody waits for: a file system that stops answering must keep
// neither the window nor the program's exit waiting. There is one such thread at a time.
void Presses::startRead() {
  m_reading = std::exchange(m_waiting, 0);
  try {
    auto read = std::make_shared<Read>();
    read->receiver = this;
    startThread([read, input = m_setup.inputPath, output = m_setup.outputPath] {
      std::shared_ptr<const Export> exported;
      std::string failure;
      std::string saveFailure;
      Step step = Step::open;
      try {
        exported = Export::convert(input, output, step, saveFailure, [&read = *read] {
          const std::lock_guard lock(read.mutex);
          read.saving = true;
        });
      } catch (...) {
        failure = failureLine(step, input, std::current_exception());
      }
      const std::lock_guard lock(read->mutex);
      read->exported = std::move(exported);
      read->failure = std::move(failure);
      read->saveFailure = std::move(saveFailure);
      read->done = true;
      read->changed.notify_all();
      if (read->receiver) QCoreApplication::postEvent(read->receiver, read->ended.release());
    }).detach();
    m_read = std::move(read);
  } catch (...) {
    m_setup.console->printLine(
        failureLine(Step::read, m_setup.inputPath, std::current_exception()),
        std::exchange(m_reading, 0));
  }
}

// The end of a read is where its presses are answered: from here on, the export lives only
// in the console, and a failure only as its line.
bool Presses::event(QEvent* event) {
  if (event->type() != readEnded) return QObject::event(event);
  std::shared_ptr<const Export> exported;
  std::string failure;
  std::string saveFailure;
  {
    const std::lock_guard lock(m_read->mutex);
    exported = std::move(m_read->exported);
    failure = std::move(m_read->failure);
    saveFailure = std::move(m_read->saveFailure);
  }
  m_read.reset();
  const int presses = std::exchange(m_reading, 0);
  if (!exported) {
    m_setup.console->printLine(failure, presses);
  } else if (saveFailure.empty()) {
    m_setup.console->printTable(std::move(exported), presses);
  } else {
    for (int i = 0; i < presses; ++i) {  // each press: its table, then its save's line
      m_setup.console->printTable(exported, 1);
      m_setup.console->printLine(saveFailure, 1);
    }
  }
  if (m_waiting > 0) startRead();
  return true;
}
