#pragma once
// The input: a regular file, read whole into one block of memory.

#include <cstddef>
#include <string_view>

#include <QFile>
#include <QString>

#include "base/large_block.h"

/// The bytes of a file, read whole. The block never moves, so views into it stay valid for
/// the object's lifetime.
class InputText {
 public:
  std::string_view text() const { return {m_data.get(), m_size}; }

 private:
  friend class InputFile;
  base::LargeBuffer m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;

  void reserve(std::size_t capacity);
};

/// The input file, open for reading. Only a regular file (or a link to one) is: a FIFO, a
/// device or a socket is refused before a byte is read, and opening never waits for a writer,
/// so a read always ends unless the file system itself stops answering.
class InputFile {
 public:
  /// Opens the file at `path`. Throws a Reason (app/failure.h) when it cannot be opened or is
  /// not a regular file.
  explicit InputFile(const QString& path);

  /// Reads the file to its end. Throws a Reason when a read fails or memory runs out.
  InputText readAll();

 private:
  QFile m_file;
};
