// The input on Linux and other POSIX systems: opened without waiting for a writer, and read
// with pread, which several threads may do at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/system/files.h"
#include "app/system/input.h"
#include "app/system/reason.h"
#include "base/source_sums.h"

namespace {

// Opens the file `name` for reading without waiting for a writer: without O_NONBLOCK, opening a
// FIFO waits for one, for ever if none comes. A file that another program holds a write lease
// on (a file server's oplock, a sync client) cannot be opened so until the holder lets go,
// which the open asks it to: tried again every 20 ms for 2 s, then it is another program's
// writing. Returns the descriptor, or -1 with errno set.
int openWithoutWaiting(const QByteArray& name) {
  for (int tries = 0;; ++tries) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != EWOULDBLOCK) return fd;
    if (tries == 100) throw Reason("another program is writing the file");
    usleep(20'000);
  }
}

// The type of file of st_mode `mode`, as std::filesystem names it.
std::filesystem::file_type typeOf(mode_t mode) {
  using std::filesystem::file_type;
  if (S_ISFIFO(mode)) return file_type::fifo;
  if (S_ISCHR(mode)) return file_type::character;
  if (S_ISBLK(mode)) return file_type::block;
  if (S_ISSOCK(mode)) return file_type::socket;
  return file_type::unknown;
}

// The lease probe: a read lease is granted only while no process has the file open for
// writing, so one taken and given back at once tells whether another program is writing the
// file now. Where no lease is to be had (another user's file, a file system without leases, a
// system without them), the size and modification time checked after the first pass tell
// what changed.
#ifdef __linux__
void refuseWhileWritten(int fd) {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    throw Reason("another program is writing the file");
  }
}
#else
void refuseWhileWritten(int /*fd*/) {}
#endif

}  // namespace

InputFile::InputFile(const QString& path) {
  // What is opened is then checked, not the path before it: the file at the path may change
  // between.
  const int fd = openWithoutWaiting(QFile::encodeName(path));
  if (fd < 0) {
    const int error = errno;
    // A socket cannot be opened at all (ENXIO): say what it is.
    refuseSpecialFile(path);
    throw std::system_error(error, std::generic_category());
  }
  if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw Reason(m_file.errorString());
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category());
  if (S_ISDIR(status.st_mode)) throw Reason("file to open is a directory");  // QFile's words
  if (!S_ISREG(status.st_mode)) {
    const std::string_view special = specialFileName(typeOf(status.st_mode));
    throw Reason(notRegularFile(special.empty() ? "a special file" : special));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  refuseWhileWritten(fd);
  m_size = m_file.size();
  m_modified = m_file.fileTime(QFileDevice::FileModificationTime);
}

namespace {

// Reads up to `size` bytes of open file `fd` from `offset` on, as readAt does.
std::size_t readFd(int fd, std::uint64_t offset, char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = pread(fd, to, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw std::system_error(errno, std::generic_category());
  }
}

}  // namespace

std::size_t InputFile::readAt(std::uint64_t offset, char* to, std::size_t size) {
  return readFd(m_file.handle(), offset, to, size);
}

// Four system calls a read, where an InputFile takes ten: a whole run of the 1M-row export
// opens the input some 1,500 times (korvex_bench_run, median of 11 runs alternating: 561 ms
// with an InputFile a read, 540 ms so; 531 ms with the input held open for the table). The
// file was an export when the first pass read it: anything else at the path now (a FIFO,
// which the open does not wait for), or no file at all (deleted, a link to itself or to nothing),
// is a changed file.
base::ReadAt readEachTime(const QString& path) {
  return [name = QFile::encodeName(path)](std::uint64_t offset, char* to, std::size_t size) {
    const int fd = openWithoutWaiting(name);
    if (fd < 0 && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)) {
      throw base::SourceChanged();
    }
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    const struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category());
    if (!S_ISREG(status.st_mode)) throw base::SourceChanged();
    return readFd(fd, offset, to, size);
  };
}
