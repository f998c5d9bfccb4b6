#include "app/process.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QtGlobal>

#include "app/console.h"
#include "app/presses.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>

#include <QString>
#else
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace {

#ifdef _WIN32
// Writes `text` to the console behind `fd` as UTF-16, which a console shows whatever its code
// page. Returns false where `fd` is no console.
bool writeConsole(int fd, std::string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  const std::u16string wide =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
  std::u16string_view rest = wide;
  while (!rest.empty()) {
    // A console takes a few thousand units at a time, each piece ending between characters.
    std::size_t units = std::min<std::size_t>(rest.size(), 8192);
    if (units < rest.size() && QChar::isHighSurrogate(rest[units - 1])) --units;
    DWORD written = 0;
    if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(units), &written, nullptr)) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    }
    rest.remove_prefix(written);
  }
  return true;
}
#endif

// The first interrupt: its signal, or its console event + 1; 0 before one came.
std::atomic<int> interruptedBy = 0;
// When it came, in nanoseconds of the monotonic clock; 0 before one came.
std::atomic<std::int64_t> interruptedAt = 0;

// Signals that come within this of the first are the same interrupt: a terminal's close sends
// SIGHUP twice (to the session's leader and to the foreground group) and SIGCONT, a logout
// SIGTERM then SIGHUP. A second Ctrl+C typed after it is a later one.
constexpr std::int64_t togetherNanos = 1'000'000'000;

// Reads the monotonic clock; safe in a signal handler.
std::int64_t monotonicNanos() {
#ifdef _WIN32
  return static_cast<std::int64_t>(GetTickCount64()) * 1'000'000;
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
#endif
}

#ifndef _WIN32
// The write end wakes the event loop for the first interrupt, which a signal handler may not
// do itself; the read end is the event loop's (runUntilClosed).
int wakeRead = -1;
int wakeWrite = -1;

// A write to a standard stream blocks in the kernel where nobody reads the stream (a pipe, a
// terminal, a socket), on the stream's own description, which the shell and others share.
// After an interrupt such a write is ended by a signal sent to its thread (kickSignal, whose
// handler does nothing and restarts nothing), again and again until it returns: a table's
// piece at once, a line a second after it began, so that a stream that is read still gets the
// line. So every interrupt is heard, whatever the stream is, and nothing is opened anew.
constexpr int kickSignal = SIGURG;  // ignored by default: a stray one ends nothing
constexpr std::int64_t lineWaitNanos = 1'000'000'000;

struct Write {
  pthread_t thread;
  std::int64_t began;
  bool stopsAtInterrupt;  // a table's piece
};
std::mutex writesMutex;
std::vector<const Write*> writes;  // those under way, each on its thread's stack

// Returns when `write` is to end, or 0 while no interrupt came.
std::int64_t deadlineOf(const Write& write) {
  const std::int64_t interrupted = interruptedAt;
  if (interrupted == 0) return 0;
  return write.stopsAtInterrupt ? interrupted
                                : std::max(write.began, interrupted) + lineWaitNanos;
}

// Sends kickSignal to each write past its deadline. A write leaves `writes` under the same
// lock, so its thread is there to be signalled.
void kickLateWrites() {
  const std::lock_guard lock(writesMutex);
  const std::int64_t now = monotonicNanos();
  for (const Write* write : writes) {
    const std::int64_t deadline = deadlineOf(*write);
    if (deadline != 0 && now >= deadline) pthread_kill(write->thread, kickSignal);
  }
}

// Kicks the late writes every 10 ms on a thread of its own, while it exists: a write may be
// signalled just before it enters the kernel, and is then signalled again.
class Kicker {
 public:
  Kicker() {
    try {
      m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
          m_stop.wait_for(lock, std::chrono::milliseconds(10));
          kickLateWrites();
        }
      });
    } catch (const std::system_error&) {  // none: a later interrupt still ends korvex
    }
  }
  Kicker(const Kicker&) = delete;
  Kicker& operator=(const Kicker&) = delete;
  ~Kicker() {
    if (!m_thread.joinable()) return;
    {
      const std::lock_guard lock(m_mutex);
      m_done = true;
      m_stop.notify_one();
    }
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_stop;
  bool m_done = false;
  std::thread m_thread;
};

// Gives a pipe at `fd` room for 1 MiB, where the system allows it (an unprivileged process up
// to /proc/sys/fs/pipe-max-size, 1 MiB by default), rather than 64 KiB: the table then goes to
// its reader in large writes rather than in many small ones, each waking the reader (the
// 1M-row export's press, its table `| cat > /dev/null`, 9 runs alternating: 0.469 s through a
// pipe of 64 KiB, 0.209 s through one of 1 MiB).
void widenPipe([[maybe_unused]] int fd) {
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
}

// Whether standard output and error reach one reader: the same file (a terminal, one pipe).
bool oneStream() {
  struct stat out {};
  struct stat errors {};
  return fstat(1, &out) == 0 && fstat(2, &errors) == 0 && out.st_dev == errors.st_dev &&
         out.st_ino == errors.st_ino;
}
#endif

#ifdef _WIN32
// The thread inside a write to a standard stream, 0 when none: after an interrupt,
// runUntilClosed cancels that write, where nothing reads the stream.
std::atomic<DWORD> writingThread = 0;

struct Writing {
  Writing() { writingThread = GetCurrentThreadId(); }
  ~Writing() { writingThread = 0; }
};

// Writes all of `text` to file descriptor `fd` with no buffer in between, so that no failed
// piece stays behind to spoil the next write. A stream that takes nothing is waited for until
// an interrupt comes, which cancels the write (runUntilClosed). Throws std::system_error.
void writeAll(int fd, std::string_view text, bool /*stopsAtInterrupt*/) {
  const Writing writing;
  if (writeConsole(fd, text)) return;
  const std::size_t size = text.size();
  while (!text.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    const int written = _write(fd, text.data(), chunk);
    if (written < 0) throw WriteFailed(interruptedBy != 0 ? EINTR : errno, size - text.size());
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}
#else
// Writes all of `text` to file descriptor `fd` with no buffer in between, so that no failed
// piece stays behind to spoil the next write. A stream that takes nothing is waited for until
// an interrupt comes; then a table's piece (`stopsAtInterrupt`) waits no more, a line a second
// at the most. Throws WriteFailed.
void writeAll(int fd, std::string_view text, bool stopsAtInterrupt) {
  const Write write{pthread_self(), monotonicNanos(), stopsAtInterrupt};
  {
    const std::lock_guard lock(writesMutex);
    writes.push_back(&write);
  }
  const struct Done {
    const Write* write;
    ~Done() {
      const std::lock_guard lock(writesMutex);
      std::erase(writes, write);
    }
  } done{&write};
  const std::size_t size = text.size();
  while (!text.empty()) {
    const std::int64_t deadline = deadlineOf(write);
    if (deadline != 0 && monotonicNanos() >= deadline) {
      throw WriteFailed(EINTR, size - text.size());
    }
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;  // a kick, or another signal: the deadline tells
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A stream left non-blocking by the caller: waited for here instead, as long as above.
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (written < 0) throw WriteFailed(errno, size - text.size());
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}
#endif
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free,
              "an interrupt is taken in a signal handler");

enum class Interrupt { first, same, later };

// Tells the first interrupt from one that comes with it and from a later one, and at the first
// has the console drop what it has not printed. Safe in a signal handler.
Interrupt takeInterrupt(int how) {
  const std::int64_t now = monotonicNanos();
  int none = 0;
  if (interruptedBy.compare_exchange_strong(none, how)) {
    interruptedAt = now;
    standardConsole().interrupt();
    return Interrupt::first;
  }
  const std::int64_t first = interruptedAt;  // 0: the first is being taken at this moment
  return first == 0 || now - first < togetherNanos ? Interrupt::same : Interrupt::later;
}

// The end for exit(), which leaves main without runUntilClosed: Qt calls exit(1) where the
// display's connection breaks. Every press is answered as at a close before the process ends;
// a read that its file system holds is left, with its line.
void finishAtExit() {
  const bool ended = finishEveryRead();
  standardConsole().finish();
  if (!ended) std::_Exit(1);
}

QtMessageHandler previousMessageHandler = nullptr;

// Qt's messages go where they went; a fatal one, after which Qt aborts the process, first
// lets every press be answered as at a close.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  previousMessageHandler(type, context, message);
  if (type == QtFatalMsg) {
    finishEveryRead();
    standardConsole().finish();
  }
}

#ifdef _WIN32
std::mutex runningMutex;
QCoreApplication* running = nullptr;  // the event loop to quit; null outside runUntilClosed
HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when korvex is done

// Windows calls this on a thread of its own for each event, and would otherwise end the
// process at once, cutting a save short. The first closes the window, and one that comes with
// it (a close, then a logoff) changes nothing; a later one ends korvex at once, and the
// temporary file of a save cut short, marked for deletion, goes with it.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (takeInterrupt(static_cast<int>(event) + 1) == Interrupt::later) {
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  }
  {
    const std::lock_guard lock(runningMutex);
    if (running != nullptr) {
      QMetaObject::invokeMethod(running, &QCoreApplication::quit, Qt::QueuedConnection);
    }
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // After a close, logoff or shutdown Windows ends the process when this returns, and gives
  // it 5 s at the most: korvex has that long to finish.
  WaitForSingleObject(finished, 4'500);
  return TRUE;
}
#else
// The first interrupt closes the window, and one that comes with it changes nothing; a later
// one ends korvex at once by its signal, as it would have ended without korvex's say. Only
// calls that are safe in a signal handler.
void onInterrupt(int signal) {
  const int saved = errno;
  switch (takeInterrupt(signal)) {
    case Interrupt::first: {
      const char wake = 0;
      [[maybe_unused]] const ssize_t written = write(wakeWrite, &wake, 1);
      break;
    }
    case Interrupt::same:
      break;
    case Interrupt::later:
      ::signal(signal, SIG_DFL);
      raise(signal);  // taken once the handler returns
      break;
  }
  errno = saved;
}

void onKick(int /*signal*/) {}
#endif

}  // namespace

Console& standardConsole() {
#ifdef _WIN32
  constexpr bool one = false;
#else
  static const bool one = oneStream();
#endif
  static Console console([](std::string_view text) { writeAll(1, text, true); },
                         [](std::string_view text) { writeAll(2, text, false); }, one);
  return console;
}

void prepareProcess() {
#ifdef _WIN32
  // The report is the same bytes as on Linux: no CR before each LF.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  // A console made for korvex alone (a double-click, the Start menu) bears its name, not the
  // path of korvex.exe; one that a shell shares keeps the shell's title.
  DWORD attached[2];
  if (GetConsoleProcessList(attached, 2) == 1) SetConsoleTitleW(L"korvex");
  // Qt's own warnings go to the debugger, as they do for a program without a console, not
  // among the tables and error lines; QT_FORCE_STDERR_LOGGING=1 brings them back, as it does
  // anywhere.
  if (!qEnvironmentVariableIsSet("QT_FORCE_STDERR_LOGGING")) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
      const QString line = qFormatLogMessage(type, context, message) + u'\n';
      OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.utf16()));
    });
  }
  standardConsole();  // made before the console's handler may need it
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor: the closed one.
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // A writer that opens the input while its read lease is held (input.cpp) breaks the lease,
  // and the system tells with SIGIO, which would end the program.
  signal(SIGIO, SIG_IGN);
  widenPipe(1);
  standardConsole();  // made before a signal handler may need it
  struct sigaction kick {};
  kick.sa_handler = onKick;  // no SA_RESTART: the write it is sent to returns
  sigaction(kickSignal, &kick, nullptr);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = wake[0];
    wakeWrite = wake[1];
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      // A signal that the caller ignores stays ignored (nohup; a job that a script starts
      // with &): the caller has said that korvex is not to end by it.
      struct sigaction before {};
      if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
      sigaction(signal, &action, nullptr);
    }
  }  // else an interrupt ends korvex at once, as by default
#endif
  // After the console is made, so that this runs before the console goes.
  std::atexit(finishAtExit);
  previousMessageHandler = qInstallMessageHandler(onMessage);
}

int runUntilClosed(std::unique_ptr<QObject> window) {
#ifdef _WIN32
  {
    const std::lock_guard lock(runningMutex);
    running = QCoreApplication::instance();
  }
  const int status = interruptedBy != 0 ? 0 : QCoreApplication::exec();
  {
    const std::lock_guard lock(runningMutex);
    running = nullptr;
  }
#else
  std::unique_ptr<QSocketNotifier> wake;  // none where prepareProcess had no pipe for it
  if (wakeRead >= 0) {
    wake = std::make_unique<QSocketNotifier>(wakeRead, QSocketNotifier::Read);
    QObject::connect(wake.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  }
  const int status = QCoreApplication::exec();
  const Kicker kicker;  // from here on, an interrupt ends every write that blocks
#endif
  // The presses first: each one is answered, its save finished (or left, with a line, where
  // its file system does not answer).
  const bool ended = finishEveryRead();
  window.reset();
#ifdef _WIN32
  // After an interrupt, a write to a console or a pipe that nobody reads would hold up the
  // end, the saves being done: such a write is cancelled until the console is done (its table
  // stops at the next piece anyway), and where the system cannot cancel it (wine, a console
  // whose text is being selected), korvex ends 3 s after, as interrupted. A thread of its own:
  // wine runs one control handler at a time, so the handler must return for a second Ctrl+C
  // to be heard.
  std::thread canceller;
  if (interruptedBy != 0) {
    try {
      canceller = std::thread([] {
        for (int waited = 0; WaitForSingleObject(finished, 100) == WAIT_TIMEOUT; waited += 100) {
          if (waited >= 3'000) TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
          if (const DWORD id = writingThread) {
            if (const HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, id)) {
              CancelSynchronousIo(thread);
              CloseHandle(thread);
            }
          }
        }
      });
    } catch (const std::system_error&) {  // no thread: a second Ctrl+C still ends korvex
    }
  }
#endif
  standardConsole().finish();
#ifdef _WIN32
  SetEvent(finished);
  if (canceller.joinable()) canceller.join();
  if (interruptedBy != 0) {
    if (!ended) TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
  }
#else
  if (const int signal = interruptedBy; signal != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
#endif
  // A read that its file system holds still runs: nothing that it uses may go before it.
  if (!ended) std::_Exit(1);
  return status;
}
