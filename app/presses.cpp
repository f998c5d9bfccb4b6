#include "app/presses.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QEvent>

#include "app/console.h"
#include "app/export.h"
#include "app/failure.h"
#include "app/input.h"
#include "app/stage.h"

namespace {

const auto readEnded = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// What a read's thread shares with the window's, under its mutex: the result, and whom to
// tell. The event that tells is made on the window's thread, so that the event loop frees
// memory of its own thread; the read's thread only posts it.
struct Presses::Read {
  std::mutex mutex;
  Presses* receiver = nullptr;  // null once the presses are gone: the read tells nobody
  std::unique_ptr<QEvent> ended = std::make_unique<QEvent>(readEnded);
  std::optional<InputText> text;
  std::string failure;  // the line, where the read failed
};

Presses::Presses(PressSetup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_saver(m_setup.outputPath, *m_setup.console) {}

Presses::~Presses() {
  if (!m_read) return;
  const std::lock_guard lock(m_read->mutex);
  m_read->receiver = nullptr;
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
    startThread([read, path = m_setup.inputPath] {
      std::optional<InputText> text;
      std::string failure;
      Step step = Step::open;
      try {
        InputFile file(path);
        step = Step::read;
        text = file.readAll();
      } catch (...) {
        failure = failureLine(step, path, std::current_exception());
      }
      const std::lock_guard lock(read->mutex);
      read->text = std::move(text);
      read->failure = std::move(failure);
      if (read->receiver) QCoreApplication::postEvent(read->receiver, read->ended.release());
    }).detach();
    m_read = std::move(read);
  } catch (...) {
    m_setup.console->printLine(
        failureLine(Step::read, m_setup.inputPath, std::current_exception()),
        std::exchange(m_reading, 0));
  }
}

bool Presses::event(QEvent* event) {
  if (event->type() != readEnded) return QObject::event(event);
  std::optional<InputText> text;
  std::string failure;
  {
    const std::lock_guard lock(m_read->mutex);
    text = std::move(m_read->text);
    failure = std::move(m_read->failure);
  }
  m_read.reset();
  answer(std::move(text), failure, std::exchange(m_reading, 0));
  if (m_waiting > 0) startRead();
  return true;
}

// The end of a read is where its presses are answered: from here on, the export lives only
// in the save and the console, and a failure only as its line.
void Presses::answer(std::optional<InputText> text, const std::string& failure, int presses) {
  if (!text) {
    m_setup.console->printLine(failure, presses);
    return;
  }
  std::shared_ptr<const Export> exported;
  try {
    exported = std::make_shared<const Export>(std::move(*text));
  } catch (...) {
    m_setup.console->printLine(
        failureLine(Step::convert, m_setup.inputPath, std::current_exception()), presses);
    return;
  }
  m_saver.save(exported);
  m_setup.console->printTable(std::move(exported), presses);
}
