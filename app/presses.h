#pragma once
// The presses of one window: the read stage, the conversion, and the hand-over to the save and
// the console.

#include <memory>
#include <string>

#include <QObject>
#include <QString>


class Console;

/// Where presses read and write, and where they print.
struct PressSetup {
  QString inputPath;
  QString outputPath;
  Console* console;  ///< prints the tables and the error lines; outlives the presses
};

/// Answers the presses of one window, each once and in press order, with a table or one line.
///
/// One read at a time: a press starts a read of the input on a thread of its own, unless one
/// is under way; then it waits, with every other press made meanwhile, for the next read,
/// which starts when the one under way ends and answers them all. A read converts the input
/// as it reads it and saves the output as it goes (convertExport); its export goes to the
/// console once, with the number of presses the read answers, and its table is printed for
/// each, followed by its save's line where the save failed. Nothing here touches the file
/// system, so a file system that stops answering holds up a read, never the window.
class Presses : public QObject {
 public:
  explicit Presses(PressSetup setup, QObject* parent = nullptr);
  /// Abandons a read under way that has not yet opened the input (it ends on its own thread
  /// and tells nobody); waits for one that has, so that its save is finished, not cut short,
  /// and its presses answered: its export or its line goes to the console.
  ~Presses() override;

  /// Answers one press and returns at once.
  void press();

  /// Whether no press waits for a read: each one made has been handed to the console.
  bool idle() const { return m_reading == 0 && m_waiting == 0; }

  const PressSetup& setup() const { return m_setup; }

 protected:
  bool event(QEvent* event) override;  // a read has ended

 private:
  struct Read;

  void startRead();
  const PressSetup m_setup;
  int m_reading = 0;  // the presses the read under way answers; 0: no read under way
  int m_waiting = 0;  // the presses made since, which the next read answers
  std::shared_ptr<Read> m_read;  // what the read under way shares with its thread
};
