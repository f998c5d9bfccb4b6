#pragma once
// Memory for the few large arrays of a run: the input text, the list of kept lines and the
// report's line buffers.

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace base {

/// Allocates at least `size` bytes, not initialised, to be freed with freeLargeBlock; throws
/// std::bad_alloc. Every fresh 4 KiB page costs a fault when first written, which on a
/// virtual machine costs more than writing the page (16 us each here). So on Linux, where
/// transparent huge pages are commonly set to `madvise`, a block of 2 MiB or more is rounded
/// up to whole 2 MiB pages and the kernel asked to back it with them (MADV_HUGEPAGE, a hint).
/// A whole run of the 1M-row export (korvex_bench_run, median of 7, alternating with the
/// hint taken out): 0.95 -> 0.82 s, 69,589 -> 1,833 minor faults, 0.38 -> 0.22 s of system
/// time. Elsewhere a plain allocation: on Windows, large pages need a privilege that users do
/// not have.
void* allocateLargeBlock(std::size_t size);

void freeLargeBlock(void* data) noexcept;

/// A block of bytes that frees itself.
struct FreeLargeBlock {
  void operator()(char* data) const noexcept { freeLargeBlock(data); }
};
using LargeBuffer = std::unique_ptr<char[], FreeLargeBlock>;

/// Returns a buffer of at least `size` bytes from allocateLargeBlock, not initialised.
inline LargeBuffer allocateLargeBuffer(std::size_t size) {
  return LargeBuffer(static_cast<char*>(allocateLargeBlock(size)));
}

/// A standard allocator over allocateLargeBlock, for the list of kept lines.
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
    return static_cast<T*>(allocateLargeBlock(count * sizeof(T)));
  }
  void deallocate(T* data, std::size_t /*count*/) noexcept { freeLargeBlock(data); }

  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

}  // namespace base
