#pragma once
// Memory for the large buffers a run fills at once: the readers' chunks, the table's pieces.

#include <cstddef>
#include <memory>

namespace base {

/// Frees what allocateBuffer gave.
struct FreeBuffer {
  void operator()(char* data) const noexcept;
};

using Buffer = std::unique_ptr<char[], FreeBuffer>;

/// Returns at least `size` bytes, not initialised, and sets `size` to how many it gave. Throws
/// std::bad_alloc where there is not enough memory.
Buffer allocateBuffer(std::size_t& size);

}  // namespace base
