#include "app/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "app/failure.h"
#include "app/files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void InputText::reserve(std::size_t capacity) {
  // Not zeroed: read over. Through malloc, so that AddressSanitizer too lets a failed
  // allocation of an input too large be told as such, rather than abort the program.
  base::LargeBuffer data = base::allocateLargeBuffer(capacity);
  if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = capacity;
}

#ifdef _WIN32
// A path on a drive names a file or a directory; QFile refuses the directory.
InputFile::InputFile(const QString& path) : m_file(path) {
  if (!m_file.open(QIODevice::ReadOnly)) throw Reason(m_file.errorString());
}
#else
InputFile::InputFile(const QString& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes. What is
  // opened is then checked, not the path before it: the file at the path may change between.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A socket cannot be opened at all (ENXIO): say what it is.
    if (const std::string_view type = specialFileName(fileTypeAt(path)); !type.empty()) {
      throw Reason(notRegularFile(type));
    }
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
}
#endif

InputText InputFile::readAll() {
  InputText input;
  // The size is a hint: a file may grow while it is read.
  const auto size = static_cast<std::size_t>(std::max<qint64>(m_file.size(), 0));
  try {
    input.reserve(size + 1);
  } catch (const std::bad_alloc&) {
    throw Reason("not enough memory for its " + std::to_string(size) + " bytes");
  }
  for (;;) {
    if (input.m_size == input.m_capacity) input.reserve(2 * input.m_capacity);
    const qint64 got = m_file.read(input.m_data.get() + input.m_size,
                                   static_cast<qint64>(input.m_capacity - input.m_size));
    if (got < 0) throw Reason(m_file.errorString());
    if (got == 0) return input;
    input.m_size += static_cast<std::size_t>(got);
  }
}
