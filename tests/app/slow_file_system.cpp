// A file system that stops answering, for the fault tests. Preloaded into the program under
// test (LD_PRELOAD), it makes each open and stat of one path wait, after the call itself,
// while a hold file exists, as a call on a network file system waits while its server does
// not answer; it logs each open of that path, so that a test can tell when a read has opened
// the file; and it can make each read of the file slow, as a slow network makes it. The
// environment names them:
//   KORVEX_TEST_SLOW_PATH   the path, exactly as the program names it
//   KORVEX_TEST_SLOW_HOLD   the hold file
//   KORVEX_TEST_SLOW_LOG    the log: a line feed for each open of the path by a read, a "t"
//                           for each by a table, an "r" for each read of it
//   KORVEX_TEST_SLOW_READS  microseconds that each read of the file takes, of 64 KiB at most

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> isSlowFile[1024];  // by file descriptor: the path's open files

bool watched(const char* path) {
  const char* slow = std::getenv("KORVEX_TEST_SLOW_PATH");
  return slow != nullptr && path != nullptr && std::strcmp(slow, path) == 0;
}

// Raw system calls, so that the shim never calls itself.
void waitWhileHeld(const char* path) {
  if (!watched(path)) return;
  const char* hold = std::getenv("KORVEX_TEST_SLOW_HOLD");
  while (hold != nullptr && syscall(SYS_faccessat, AT_FDCWD, hold, F_OK) == 0) usleep(10'000);
}

void record(const char* event) {
  const char* log = std::getenv("KORVEX_TEST_SLOW_LOG");
  if (log == nullptr) return;
  const int fd = static_cast<int>(
      syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (fd < 0) return;
  if (syscall(SYS_write, fd, event, 1) != 1) std::abort();
  syscall(SYS_close, fd);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

template <typename Result>
Result answered(const char* path, Result result) {
  waitWhileHeld(path);
  return result;
}

// The opens of the read's thread (app/press/presses.cpp names it), which begin a read, apart from
// those of the table's threads, which read the input again.
bool onTheReadsThread() {
  char name[16] = {};
  return prctl(PR_GET_NAME, name) == 0 && std::strcmp(name, "korvex read") == 0;
}

int opened(const char* path, int fd) {
  if (watched(path)) record(onTheReadsThread() ? "\n" : "t");
  if (fd >= 0 && fd < 1024) isSlowFile[fd] = watched(path);
  return answered(path, fd);
}

// Logs a read of the slow file, and makes it wait, and read 64 KiB at most.
void slowDown(int fd, size_t& size) {
  if (fd < 0 || fd >= 1024 || !isSlowFile[fd]) return;
  record("r");
  if (const char* slow = std::getenv("KORVEX_TEST_SLOW_READS"); slow != nullptr) {
    usleep(static_cast<useconds_t>(std::atoi(slow)));
    size = std::min<size_t>(size, 65536);
  }
}

}  // namespace

extern "C" {

#define KORVEX_OPEN(name)                                                           \
  int name(const char* path, int flags, ...) {                                      \
    va_list arguments;                                                              \
    va_start(arguments, flags);                                                     \
    const mode_t mode = modeOf(flags, arguments);                                   \
    va_end(arguments);                                                              \
    static const auto real = next<int (*)(const char*, int, ...)>(#name);           \
    return opened(path, real(path, flags, mode));                                   \
  }
#define KORVEX_OPENAT(name)                                                         \
  int name(int directory, const char* path, int flags, ...) {                       \
    va_list arguments;                                                              \
    va_start(arguments, flags);                                                     \
    const mode_t mode = modeOf(flags, arguments);                                   \
    va_end(arguments);                                                              \
    static const auto real = next<int (*)(int, const char*, int, ...)>(#name);      \
    return opened(path, real(directory, path, flags, mode));                        \
  }
#define KORVEX_STAT(name, Status)                                                   \
  int name(const char* path, struct Status* status) {                               \
    static const auto real = next<int (*)(const char*, struct Status*)>(#name);     \
    return answered(path, real(path, status));                                      \
  }
#define KORVEX_STATAT(name, Status)                                                 \
  int name(int directory, const char* path, struct Status* status, int flags) {     \
    static const auto real = next<int (*)(int, const char*, struct Status*, int)>(#name); \
    return answered(path, real(directory, path, status, flags));                    \
  }

KORVEX_OPEN(open)
KORVEX_OPEN(open64)
KORVEX_OPENAT(openat)
KORVEX_OPENAT(openat64)
KORVEX_STAT(stat, stat)
KORVEX_STAT(stat64, stat64)
KORVEX_STAT(lstat, stat)
KORVEX_STAT(lstat64, stat64)
KORVEX_STATAT(fstatat, stat)
KORVEX_STATAT(fstatat64, stat64)

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  slowDown(fd, size);
  return real(fd, buffer, size);
}

#define KORVEX_PREAD(name)                                                            \
  ssize_t name(int fd, void* buffer, size_t size, off_t offset) {                     \
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>(#name);     \
    slowDown(fd, size);                                                               \
    return real(fd, buffer, size, offset);                                            \
  }

KORVEX_PREAD(pread)
KORVEX_PREAD(pread64)

int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  if (fd >= 0 && fd < 1024) isSlowFile[fd] = false;
  return real(fd);
}

int statx(int directory, const char* path, int flags, unsigned mask, struct statx* status) {
  static const auto real =
      next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
  return answered(path, real(directory, path, flags, mask, status));
}

}  // extern "C"
