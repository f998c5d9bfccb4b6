#include "conversion/large_block.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace conversion {

LargeBlock allocateLargeBlock(std::size_t size) {
  void* data = nullptr;
#ifdef __linux__
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (size >= hugePage && size <= std::numeric_limits<std::size_t>::max() - hugePage) {
    size = (size + hugePage - 1) / hugePage * hugePage;
    data = std::aligned_alloc(hugePage, size);
    if (data != nullptr) madvise(data, size, MADV_HUGEPAGE);  // a hint only
  }
#endif
  // Windows has no aligned_alloc, and its large blocks need none.
  if (data == nullptr) data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) throw std::bad_alloc();
  return {data, size};
}

void freeLargeBlock(void* data) noexcept { std::free(data); }

}  // namespace conversion
