#pragma once
// The process around the window: its standard streams, its interrupts and its end, the same
// for the program, the test window and the benchmark driver. What a press does at the end is
// not this room's business: the program's assembly (app/window/run.h) says it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <system_error>

/// Readies the process, first thing in main, before any thread starts:
/// - a standard stream that was closed at start is opened on the null device (else the next
///   file opened, such as the display's connection, would take its place and get the report);
/// - a closed reader or a file size limit fails a write instead of ending the program
///   (SIGPIPE, SIGXFSZ ignored), and so does a writer that breaks a lease on the input (SIGIO);
/// - on Windows, standard output takes bytes as they are (no CR before LF), a console of
///   korvex's own is titled "korvex", and Qt's own warnings go to the debugger;
/// - the interrupts are taken for runEventLoop: Ctrl+C, SIGINT, SIGTERM and SIGHUP, but for
///   those the caller ignores (nohup); on Windows Ctrl+C, Ctrl+Break, the console's close,
///   logoff and shutdown;
/// - exit() (which Qt calls where the display's connection breaks) and a fatal Qt message
///   first call `beforeAbruptEnd`, where one is given; where it returns false (a read still
///   runs), exit() ends the process at once with status 1.
/// Whatever `beforeAbruptEnd` uses must be made before this is called, so that it is still
/// there when exit() runs it.
void prepareProcess(bool (*beforeAbruptEnd)() = nullptr);

/// 0 until the first interrupt, then its signal (on Windows its console event + 1), never
/// cleared: what the console reads to drop the tables it has not printed. Safe to read anywhere.
const std::atomic<int>& interruption();

/// What a write to a stream throws where the stream fails: the system's error, and how many
/// bytes of the text went out before it.
struct WriteFailed : std::system_error {
  WriteFailed(int error, std::size_t bytesWritten)
      : std::system_error(error, std::generic_category()), written(bytesWritten) {}
  std::size_t written;
};

/// Writes all of `text` to standard output (`fd` 1) or standard error (2), with no buffer in
/// between, so that no failed piece stays behind to spoil the next write. A Windows console is
/// written in UTF-16 and keeps its code page; pipes and files get the bytes. A stream that takes
/// nothing is waited for until an interrupt comes; then a table's piece (`stopsAtInterrupt`)
/// waits no more, a line a second at the most, once an InterruptEndsWrites exists. Throws
/// WriteFailed.
void writeStandard(int fd, std::string_view text, bool stopsAtInterrupt);

/// Whether standard output and error reach one reader: the same file (a terminal, one pipe).
bool standardStreamsAreOne();

/// Runs the event loop until it is quit: by the window's close, or by the first interrupt.
/// Returns its status.
int runEventLoop();

/// While it exists, an interrupt ends every write to a standard stream that blocks (a stream
/// nobody reads: a pipe, a terminal, a socket): on Linux by a signal sent to the writing thread
/// (a table's piece at once, a line a second after it began); on Windows by cancelling the
/// write, and where the system cannot (wine, a console whose text is being selected), by ending
/// korvex 3 s after the interrupt. Its end tells Windows, which waits for korvex after a
/// console's close, logoff or shutdown, that korvex is done.
class InterruptEndsWrites {
 public:
  InterruptEndsWrites();
  ~InterruptEndsWrites();
  InterruptEndsWrites(const InterruptEndsWrites&) = delete;
  InterruptEndsWrites& operator=(const InterruptEndsWrites&) = delete;

 private:
  struct Helper;
  std::unique_ptr<Helper> m_helper;
};

/// Ends the process as it is to end and returns main's status: after an interrupt, as
/// interrupted (on Linux by the same signal, on Windows with STATUS_CONTROL_C_EXIT); else,
/// where a read still runs (`everyReadEnded` false), at once with status 1, since nothing it
/// uses may go before it; else with `status`.
int endProcess(int status, bool everyReadEnded);
