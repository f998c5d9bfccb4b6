#include "base/large_block.h"

#include <cstdlib>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace base {

void* allocateLargeBlock(std::size_t size) {
  void* data = nullptr;
#ifdef __linux__
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  // Blocks this large are mapped for themselves and unmapped when freed. Left to itself, glibc
  // raises its threshold for that to the size of the first such block freed, and serves the
  // next ones from its heaps, where freed blocks stay resident: 16 presses of a 9 MB export
  // behind a blocked console then peaked 88 MB above the program's start, against 53 MB with
  // the threshold fixed here (tests/app/presses_test.cpp, memoryHolds...). Setting it turns
  // that raising off.
  [[maybe_unused]] static const bool mapped = mallopt(M_MMAP_THRESHOLD, hugePage) == 1;
  if (size >= hugePage && size <= std::numeric_limits<std::size_t>::max() - hugePage) {
    const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    data = std::aligned_alloc(hugePage, rounded);
    if (data != nullptr) madvise(data, rounded, MADV_HUGEPAGE);  // a hint only
  }
#endif
  if (data == nullptr) data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

void freeLargeBlock(void* data) noexcept { std::free(data); }

}  // namespace base
