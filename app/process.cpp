#include "app/process.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include "app/console.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>

#include <QString>
#include <QtGlobal>
#else
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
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

#ifndef _WIN32
// The write end wakes the event loop for the first interrupt, which a signal handler may not
// do itself; the read end is the event loop's (runUntilClosed), and wakes a write that waits.
int wakeRead = -1;
int wakeWrite = -1;

// Standard output and error as korvex writes them (prepareProcess).
int reportFd = 1;
int errorsFd = 2;

// Returns a descriptor of korvex's own for standard stream `fd` where the stream can block (a
// pipe, a FIFO, a terminal): opened anew, so that it does not block while the stream's own
// description, which the shell and others share, stays as it was. A write then waits in poll
// beside the interrupt's pipe, never inside write(). Else, or where it cannot be opened again
// (a socket), returns `fd`.
int writerOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
    return fd;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return own >= 0 ? own : fd;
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
#endif

// Writes all of `text` to file descriptor `fd` with no buffer in between, so that no failed
// piece stays behind to spoil the next write. A stream that takes nothing is waited for until
// an interrupt comes; after one, nothing waits for a stream any more: the write throws.
// Throws std::system_error.
void writeAll(int fd, std::string_view text) {
#ifdef _WIN32
  const Writing writing;
  if (writeConsole(fd, text)) return;
#endif
  while (!text.empty()) {
#ifdef _WIN32
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
    const int written = _write(fd, text.data(), chunk);
    if (written < 0 && interruptedBy != 0) throw std::system_error(EINTR, std::generic_category());
#else
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (interruptedBy != 0) throw std::system_error(EINTR, std::generic_category());
      pollfd waits[2] = {{fd, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
      poll(waits, wakeRead >= 0 ? 2 : 1, -1);
      continue;
    }
#endif
    if (written < 0) throw std::system_error(errno, std::generic_category());
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "an interrupt is taken in a signal handler");

// Returns whether `how` is the first interrupt, and then has the console drop what it has not
// printed. Safe in a signal handler.
bool takeFirstInterrupt(int how) {
  int none = 0;
  if (!interruptedBy.compare_exchange_strong(none, how)) return false;
  standardConsole().interrupt();
  return true;
}

#ifdef _WIN32
std::mutex runningMutex;
QCoreApplication* running = nullptr;  // the event loop to quit; null outside runUntilClosed
HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when korvex is done

// Windows calls this on a thread of its own for each event, and would otherwise end the
// process at once, cutting a save short. The first closes the window; a second ends korvex at
// once, and the temporary file of a save cut short, marked for deletion, goes with it.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (!takeFirstInterrupt(static_cast<int>(event) + 1)) {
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
// The first interrupt closes the window; a second ends korvex at once by its signal, as it
// would have ended without korvex's say. Only calls that are safe in a signal handler.
void onInterrupt(int signal) {
  const int saved = errno;
  if (takeFirstInterrupt(signal)) {
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &wake, 1);
  } else {
    ::signal(signal, SIG_DFL);
    raise(signal);  // taken once the handler returns
  }
  errno = saved;
}
#endif

}  // namespace

Console& standardConsole() {
#ifdef _WIN32
  constexpr int reportFd = 1;
  constexpr int errorsFd = 2;
#endif
  static Console console([](std::string_view text) { writeAll(reportFd, text); },
                         [](std::string_view text) { writeAll(errorsFd, text); });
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
  reportFd = writerOf(1);
  errorsFd = writerOf(2);
  standardConsole();  // made before a signal handler may need it
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = wake[0];
    wakeWrite = wake[1];
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  }  // else an interrupt ends korvex at once, as by default
#endif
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
#endif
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
  if (interruptedBy != 0) return static_cast<int>(STATUS_CONTROL_C_EXIT);
#else
  if (const int signal = interruptedBy; signal != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
#endif
  return status;
}
