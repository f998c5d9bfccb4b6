// The process on Linux and other POSIX systems: signals, and writes that an interrupt ends.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include "app/system/interrupt.h"
#include "app/system/process.h"

std::int64_t monotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The write end wakes the event loop for the first interrupt, which a signal handler may not
// do itself; the read end is the event loop's (runEventLoop).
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
  return write.stopsAtInterrupt ? interrupted : std::max(write.began, interrupted) + lineWaitNanos;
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

// Gives a pipe at `fd` room for 1 MiB, where the system allows it (an unprivileged process up
// to /proc/sys/fs/pipe-max-size, 1 MiB by default), rather than 64 KiB: the table then goes to
// its reader in large writes rather than in many small ones, each waking the reader (the
// 1M-row export's press, its table `| cat > /dev/null`, 9 runs alternating: 0.469 s through a
// pipe of 64 KiB, 0.209 s through one of 1 MiB).
#ifdef F_SETPIPE_SZ
void widenPipe(int fd) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}
#else
void widenPipe(int /*fd*/) {}
#endif

// The first interrupt quits the event loop, and one that comes with it changes nothing; a
// later one ends korvex at once by its signal, as it would have ended without korvex's say.
// Only calls that are safe in a signal handler.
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

}  // namespace

// Kicks the late writes every 10 ms on a thread of its own, while it exists: a write may be
// signalled just before it enters the kernel, and is then signalled again.
struct InterruptEndsWrites::Helper {
  std::mutex mutex;
  std::condition_variable stop;
  bool done = false;
  std::thread thread;
};

InterruptEndsWrites::InterruptEndsWrites() : m_helper(std::make_unique<Helper>()) {
  try {
    m_helper->thread = std::thread([helper = m_helper.get()] {
      std::unique_lock lock(helper->mutex);
      while (!helper->done) {
        helper->stop.wait_for(lock, std::chrono::milliseconds(10));
        kickLateWrites();
      }
    });
  } catch (const std::system_error&) {  // none: a later interrupt still ends korvex
  }
}

InterruptEndsWrites::~InterruptEndsWrites() {
  if (m_helper->thread.joinable()) {
    {
      const std::lock_guard lock(m_helper->mutex);
      m_helper->done = true;
      m_helper->stop.notify_one();
    }
    m_helper->thread.join();
  }
}

void writeStandard(int fd, std::string_view text, bool stopsAtInterrupt) {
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

bool standardStreamsAreOne() {
  struct stat out {};
  struct stat errors {};
  return fstat(1, &out) == 0 && fstat(2, &errors) == 0 && out.st_dev == errors.st_dev &&
         out.st_ino == errors.st_ino;
}

void prepareProcess(bool (*beforeAbruptEnd)()) {
  for (int fd = 0; fd <= 2; ++fd) {
    // open() takes the lowest free descriptor: the closed one.
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // A writer that opens the input while korvex holds a lease on it (the probe of input's
  // open, app/system/input_posix.cpp) breaks the lease, and the system tells with SIGIO, which
  // would end the program.
  signal(SIGIO, SIG_IGN);
  widenPipe(1);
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
  callBeforeAbruptEnd(beforeAbruptEnd);
}

int runEventLoop() {
  std::unique_ptr<QSocketNotifier> wake;  // none where prepareProcess had no pipe for it
  if (wakeRead >= 0) {
    wake = std::make_unique<QSocketNotifier>(wakeRead, QSocketNotifier::Read);
    QObject::connect(wake.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
  }
  return QCoreApplication::exec();
}

int endProcess(int status, bool everyReadEnded) {
  if (const int signal = interruptedBy; signal != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  if (!everyReadEnded) std::_Exit(1);
  return status;
}
