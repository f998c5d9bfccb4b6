#pragma once
// The input: a regular file, read a chunk at a time.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include <QDateTime>
#include <QFile>
#include <QString>

#include "base/line_reader.h"

/// The input file, open for reading. Only a regular file (or a link to one) is: a FIFO, a
/// device or a socket is refused before a byte is read, and opening never waits for a writer,
/// so a read always ends unless the file system itself stops answering. On Linux a write lease
/// that another program holds on the file is waited for, 2 s at the most.
class InputFile {
 public:
  /// Opens the file at `path`. Throws a Reason (app/system/reason.h) when it cannot be opened or is
  /// not a regular file.
  explicit InputFile(const QString& path);

  /// Reads up to `size` bytes from byte `offset` on into `to`; returns how many, 0 at the end.
  /// Throws a Reason when the read fails. Safe to call from several threads at once.
  std::size_t readAt(std::uint64_t offset, char* to, std::size_t size);

  /// Returns readAt as a ReadAt for this file, which must outlive it.
  base::ReadAt reader() {
    return [this](std::uint64_t offset, char* to, std::size_t size) {
      return readAt(offset, to, size);
    };
  }

  /// Throws base::SourceChanged when the file's size or modification time is no longer what
  /// it was when it was opened: another program wrote to it, and what was read may be of two
  /// versions.
  void requireUnchanged();

 private:
  QFile m_file;
#ifdef _WIN32
  std::mutex m_reading;  // a read there is a seek and a read of the file's one position
#endif
  qint64 m_size = 0;
  QDateTime m_modified;
};

/// Returns a ReadAt of the file at `path` that opens it for each read and closes it after:
/// between reads korvex holds neither the file's name nor its space, so another program may
/// delete it, or rename another over it, at any time. On Linux each read throws
/// base::SourceChanged where the path no longer names a regular file (nothing, a link to
/// itself, a FIFO), and std::system_error or a Reason where the file cannot be opened or read;
/// on Windows it throws as InputFile does.
base::ReadAt readEachTime(const QString& path);
