// The input on Windows: opened shared for reading and deletion only, read through the file's
// one position under a lock.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <QDir>

#include "app/system/input.h"
#include "app/system/reason.h"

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

std::size_t InputFile::readAt(std::uint64_t offset, char* to, std::size_t size) {
  const std::lock_guard lock(m_reading);
  if (!m_file.seek(static_cast<qint64>(offset))) throw Reason(m_file.errorString());
  const qint64 got = m_file.read(to, static_cast<qint64>(size));
  if (got < 0) throw Reason(m_file.errorString());
  return static_cast<std::size_t>(got);
}

base::ReadAt readEachTime(const QString& path) {
  return [path](std::uint64_t offset, char* to, std::size_t size) {
    InputFile file(path);
    return file.readAt(offset, to, size);
  };
}
