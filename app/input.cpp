#include "app/input.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "app/failure.h"
#include "app/files.h"
#include "base/source_sums.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QDir>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
// Opened shared for reading and for deletion, not for writing: another program that has the
// file open for writing (a copy, a download, a sync client) makes the open fail, and one that
// opens it for writing later cannot.
InputFile::InputFile(const QString& path) {
  const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      throw Reason("file to open is a directory");  // QFile's words
    }
    if (error == ERROR_SHARING_VIOLATION) throw Reason("another program is writing the file");
    throw Reason(qt_error_string(static_cast<int>(error)));
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (fd < 0) {
    CloseHandle(handle);
    throw std::system_error(errno, std::generic_category());
  }
  if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    _close(fd);
    throw Reason(m_file.errorString());
  }
  m_size = m_file.size();
  m_modified = m_file.fileTime(QFileDevice::FileModificationTime);
}
#else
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
    throw Reason(notRegularFile(specialFileName(status.st_mode)));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef __linux__
  // A read lease is granted only while no process has the file open for writing: taken and
  // given back at once, it tells whether another program is writing the file now. Where no
  // lease is to be had (another user's file, a file system without leases), the size and
  // modification time checked after each pass tell what changed.
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    throw Reason("another program is writing the file");
  }
#endif
  m_size = m_file.size();
  m_modified = m_file.fileTime(QFileDevice::FileModificationTime);
}
#endif

#ifndef _WIN32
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
#endif

std::size_t InputFile::readAt(std::uint64_t offset, char* to, std::size_t size) {
#ifdef _WIN32
  const std::lock_guard lock(m_reading);
  if (!m_file.seek(static_cast<qint64>(offset))) throw Reason(m_file.errorString());
  const qint64 got = m_file.read(to, static_cast<qint64>(size));
  if (got < 0) throw Reason(m_file.errorString());
  return static_cast<std::size_t>(got);
#else
  return readFd(m_file.handle(), offset, to, size);
#endif
}

void InputFile::requireUnchanged() {
  if (m_file.size() != m_size || m_file.fileTime(QFileDevice::FileModificationTime) != m_modified) {
    throw base::SourceChanged();
  }
}

#ifdef _WIN32
base::ReadAt readEachTime(const QString& path) {
  return [path](std::uint64_t offset, char* to, std::size_t size) {
    InputFile file(path);
    return file.readAt(offset, to, size);
  };
}
#else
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
#endif
