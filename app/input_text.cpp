#include "app/input_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <QFile>

#include "app/files.h"

void InputText::reserve(std::size_t capacity) {
  // Not zeroed: read over. Through malloc, so that AddressSanitizer too lets a failed
  // allocation of an input too large be told as such, rather than abort the program.
  base::LargeBuffer data = base::allocateLargeBuffer(capacity);
  if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = capacity;
}

InputText InputText::read(const QString& path) {
  // A device may never end (/dev/zero) or be far larger than any export (a disk), and a socket
  // cannot be opened as a file; a FIFO ends when its writer closes it.
  if (const auto type = fileTypeAt(path); type == std::filesystem::file_type::character ||
                                          type == std::filesystem::file_type::block ||
                                          type == std::filesystem::file_type::socket) {
    throwFileError("cannot open", path,
                   "not a regular file or FIFO (" + std::string(specialFileName(type)) + ")");
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throwFileError("cannot open", path, file);

  InputText input;
  // The size is a hint: a pipe has none, and a file may grow while it is read.
  const auto size = static_cast<std::size_t>(std::max<qint64>(file.size(), 0));
  try {
    input.reserve(size + 1);
  } catch (const std::bad_alloc&) {
    throwFileError("cannot read", path,
                   "not enough memory for its " + std::to_string(size) + " bytes");
  }
  for (;;) {
    if (input.m_size == input.m_capacity) {
      try {
        input.reserve(2 * input.m_capacity);
      } catch (const std::bad_alloc&) {
        throwFileError("cannot read", path, "not enough memory");
      }
    }
    const qint64 got = file.read(input.m_data.get() + input.m_size,
                                 static_cast<qint64>(input.m_capacity - input.m_size));
    if (got < 0) throwFileError("cannot read", path, file);
    if (got == 0) return input;
    input.m_size += static_cast<std::size_t>(got);
  }
}
