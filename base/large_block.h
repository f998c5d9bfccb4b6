#pragma once
// Memory for the few large arrays of a run: the input text, the list of kept lines and the
// report's line buffers.

#include <cstddef>
#include <future>
#include <limits>
#include <memory>
#include <new>

namespace base {

struct LargeBlock {
  void* data;
  std::size_t size;  // at least the size asked for
};

/// Allocates a block of at least `size` bytes, to be freed with freeLargeBlock. Every fresh
/// 4 KiB page of a block costs a page fault when it is first written, and for a large block
/// those faults cost more than the writing. On Linux, a block of 2 MiB or more is therefore
/// rounded up to whole huge pages of 2 MiB, and the kernel asked to back it with them.
/// Throws std::bad_alloc.
LargeBlock allocateLargeBlock(std::size_t size);

void freeLargeBlock(void* data) noexcept;

/// A block of bytes that frees itself.
struct FreeLargeBlock {
  void operator()(char* data) const noexcept { freeLargeBlock(data); }
};
using LargeBuffer = std::unique_ptr<char[], FreeLargeBlock>;

/// Returns a buffer of at least `size` bytes from allocateLargeBlock, not initialised.
inline LargeBuffer allocateLargeBuffer(std::size_t size) {
  return LargeBuffer(static_cast<char*>(allocateLargeBlock(size).data));
}

/// Has the kernel put the pages of `block` in place on a second thread, for a caller about to
/// fill the block from the front; the contents are left alone. Each first write to a page of
/// a fresh block stops the writing thread for a page fault, and on a virtual machine that
/// gives free memory back to its host, those faults take longer than the writing itself:
/// this way two threads take them at once. Does nothing on systems other than Linux, nor for
/// a block under 16 MiB. The block must outlive the returned future, which waits for the
/// thread when destroyed.
std::future<void> preparePages(const LargeBlock& block);

/// A standard allocator over allocateLargeBlock, for vectors that may grow large.
template <typename T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  explicit LargeBlockAllocator(const LargeBlockAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(allocateLargeBlock(count * sizeof(T)).data);
  }
  void deallocate(T* data, std::size_t /*count*/) noexcept { freeLargeBlock(data); }

  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

}  // namespace base
