#pragma once
// The runs of one window, in the order of its presses.

#include <memory>

#include <QFuture>
#include <QObject>

#include "app/files.h"
#include "app/run.h"

/// Answers the presses of one window. Each press starts a run that reads the input on a
/// thread of its own, then converts it on this object's thread and hands it to the save and
/// the console, which take runs in the order they were converted.
///
/// One read of a file at a time: a press made while the file at the input path is being read
/// waits for that read to end and is then answered, with every other press made meanwhile, by
/// one fresh read. So a FIFO is never read by two runs at once, the output always ends as the
/// conversion of what the last press found, and tables come in press order. A press that finds
/// another file at the path (a newer export renamed over it) does not wait: the read under
/// way is dropped, and the new run answers its presses too. So a read that never ends (a FIFO
/// nobody writes to) holds up no press made after the file is replaced.
class Runs : public QObject {
 public:
  explicit Runs(RunSetup setup, QObject* parent = nullptr)
      : QObject(parent), m_setup(std::move(setup)) {}

  /// Answers one press and returns at once. The future finishes when the run that answers the
  /// press ends: its table printed and its output saved, or failed. Errors are printed by the
  /// setup's console and leave neither this function nor the future. Runs still reading when
  /// this object is destroyed are abandoned.
  QFuture<void> press();

  const RunSetup& setup() const { return m_setup; }

 private:
  QFuture<void> answer();
  void startReading(std::shared_ptr<Run> run);
  void readEnded(const std::shared_ptr<Run>& run, QFuture<InputText> read);

  const RunSetup m_setup;
  std::shared_ptr<Run> m_reading;  // the run whose read is under way
  FileId m_readingFile;            // the file it reads
  std::shared_ptr<Run> m_next;     // the presses waiting for that read to end
};
