#include "app/presses.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QEvent>

#include "app/console.h"
#include "app/export.h"
#include "app/failure.h"
#include "app/first_pass.h"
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
    startThread([read, setup = m_setup, presses = m_reading] {
      nameThisThread("korvex read");
      // The presses are answered from here, under the read's lock: the export as soon as it
      // is converted, while its save is still reaching the disk; a failure once the read has
      // ended. A read abandoned before its open answers nobody; one that saves answers its
      // presses also once they are gone (the window closed, an interrupt): the console prints
      // or counts their table before korvex ends.
      const auto answer = [&read = *read](const auto& print) {
        const std::lock_guard lock(read.mutex);
        if (read.receiver || read.saving) print();
      };
      std::string failure;
      Step step = Step::open;
      try {
        convertExport(
            setup.inputPath, setup.outputPath, step,
            [&read = *read] {
              const std::lock_guard lock(read.mutex);
              read.saving = read.receiver != nullptr;  // else abandoned: no save
              return read.saving;
            },
            [&](std::shared_ptr<const Export> exported) {
              answer([&] { setup.console->printTable(std::move(exported), presses); });
            });
      } catch (...) {
        failure = failureLine(step, setup.inputPath, std::current_exception());
      }
      if (!failure.empty()) answer([&] { setup.console->printLine(failure, presses); });
      const std::lock_guard lock(read->mutex);
      read->done = true;
      read->changed.notify_all();
      if (read->receiver) QCoreApplication::postEvent(read->receiver, read->ended.release());
    }).detach();
    m_read = std::move(read);
  } catch (...) {
    m_setup.console->printLine(failureLine(Step::read, m_setup.inputPath, std::current_exception()),
                               std::exchange(m_reading, 0));
  }
}

// The read's presses have been answered: the next read starts for the presses made since.
bool Presses::event(QEvent* event) {
  if (event->type() != readEnded) return QObject::event(event);
  m_read.reset();
  m_reading = 0;
  if (m_waiting > 0) startRead();
  return true;
}
