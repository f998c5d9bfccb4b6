#include "base/large_block.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace base {

void* allocateLargeBlock(std::size_t size) {
  void* data = nullptr;
#ifdef __linux__
  constexpr std::size_t hugePage = std::size_t{2} << 20;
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
