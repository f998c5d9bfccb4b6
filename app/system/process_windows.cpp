// The process on Windows: the console's events, its UTF-16 writes, and writes that an
// interrupt cancels.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include "app/system/interrupt.h"
#include "app/system/process.h"

std::int64_t monotonicNanos() { return static_cast<std::int64_t>(GetTickCount64()) * 1'000'000; }

namespace {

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

// The thread inside a write to a standard stream, 0 when none: after an interrupt, an
// InterruptEndsWrites cancels that write, where nothing reads the stream.
std::atomic<DWORD> writingThread = 0;

struct Writing {
  Writing() { writingThread = GetCurrentThreadId(); }
  ~Writing() { writingThread = 0; }
};

std::mutex runningMutex;
QCoreApplication* running = nullptr;  // the event loop to quit; null outside runEventLoop
HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when korvex is done

// Windows calls this on a thread of its own for each event, and would otherwise end the
// process at once, cutting a save short. The first quits the event loop, and one that comes
// with it (a close, then a logoff) changes nothing; a later one ends korvex at once, and the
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

}  // namespace

// After an interrupt, a write to a console or a pipe that nobody reads would hold up the end,
// the saves being done: such a write is cancelled until the end, and where the system cannot
// cancel it, korvex ends 3 s after, as interrupted. A thread of its own: wine runs one control
// handler at a time, so the handler must return for a second Ctrl+C to be heard.
struct InterruptEndsWrites::Helper {
  std::thread canceller;
};

InterruptEndsWrites::InterruptEndsWrites() : m_helper(std::make_unique<Helper>()) {
  if (interruptedBy == 0) return;
  try {
    m_helper->canceller = std::thread([] {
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

InterruptEndsWrites::~InterruptEndsWrites() {
  SetEvent(finished);
  if (m_helper->canceller.joinable()) m_helper->canceller.join();
}

void writeStandard(int fd, std::string_view text, bool /*stopsAtInterrupt*/) {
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

// A console and a pipe are never one file here: a table cut short ends no row for a line.
bool standardStreamsAreOne() { return false; }

void prepareProcess(bool (*beforeAbruptEnd)()) {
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
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          const QString line = qFormatLogMessage(type, context, message) + u'\n';
          OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.utf16()));
        });
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  callBeforeAbruptEnd(beforeAbruptEnd);
}

int runEventLoop() {
  {
    const std::lock_guard lock(runningMutex);
    running = QCoreApplication::instance();
  }
  const int status = interruptedBy != 0 ? 0 : QCoreApplication::exec();
  const std::lock_guard lock(runningMutex);
  running = nullptr;
  return status;
}

int endProcess(int status, bool everyReadEnded) {
  if (interruptedBy != 0) {
    if (!everyReadEnded) TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
  }
  if (!everyReadEnded) std::_Exit(1);
  return status;
}
