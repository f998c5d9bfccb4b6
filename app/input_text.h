#pragma once
// The whole text of an input file, read once into one block of memory.

#include <cstddef>
#include <memory>
#include <string_view>

#include <QString>

#include "base/large_block.h"

/// The bytes of a file, read whole. The block never moves, so views into it stay valid for
/// the object's lifetime.
class InputText {
 public:
  /// Reads the file at `path` to its end. Throws std::runtime_error naming the path when the
  /// file cannot be opened or read.
  static InputText read(const QString& path);

  std::string_view text() const { return {m_data.get(), m_size}; }

 private:
  base::LargeBuffer m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;

  void reserve(std::size_t capacity);
};
