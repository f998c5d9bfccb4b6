#pragma once
// The presses of one window: the read stage, its thread, and the end that waits for its saves.

#include <chrono>
#include <memory>

#include <QString>

class Console;

/// Where presses read and write, and where they print.
struct PressSetup {
  QString inputPath;
  QString outputPath;
  Console* console;  ///< prints the tables and the error lines; outlives the presses
};

/// How long the end of korvex waits for a read whose file system stopped answering (a network
/// share) before it leaves it, with a line, and ends.
constexpr std::chrono::seconds readsBound{10};

/// Answers the presses of one window, each once and in press order, with a table or one line.
///
/// One read at a time, on the window's read thread: a press starts a read of the input unless
/// one is under way; then it waits, with every other press made meanwhile, for the next read,
/// which answers them all. A read opens the input, starts the save, converts the input as it
/// reads it and saves the output as it goes (firstPass), hands what it converted to the console
/// and commits the save, in that order (Reads::read): it goes to the console once, with the
/// number of presses the read answers, and its table is printed for each, followed by its
/// save's line where the save failed. The window's thread never waits for a file: a file system
/// that stops answering holds up a read, never the window.
class Presses {
 public:
  explicit Presses(PressSetup setup);
  /// Answers every press made (read, saved, handed to the console), for readsBound at the
  /// most, as finishEveryRead does; then the read thread has ended.
  ~Presses();
  Presses(const Presses&) = delete;
  Presses& operator=(const Presses&) = delete;

  /// Answers one press and returns at once.
  void press();

  /// Whether every press made has been answered: its answer handed to the console.
  bool idle() const;

  const PressSetup& setup() const;

  struct Reads;  // what the read thread shares: the presses it owes, and how far it is

 private:
  std::shared_ptr<Reads> m_reads;
};

/// Answers every press of every window before korvex ends, whatever ends it (the window's
/// close, an interrupt, exit() as Qt calls it where the display goes, a fatal Qt message): waits
/// until each read under way has saved and each press made has been read (after an interrupt
/// the presses no read has taken are counted instead, as tables not printed), for `bound` at
/// the most. A read still held by its file system then is left, with a line that names its step
/// and its file ("korvex: cannot read file "<path>": the file system did not answer within
/// 10 s"), and the function returns false: korvex must then end without waiting for it.
bool finishEveryRead(std::chrono::steady_clock::duration bound = readsBound);
