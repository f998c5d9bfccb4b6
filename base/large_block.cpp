#include "base/large_block.h"

#include <cstdlib>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace base {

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

std::future<void> preparePages(const LargeBlock& block) {
#ifdef __linux__
  constexpr std::size_t minSize = std::size_t{16} << 20;
  if (block.size >= minSize) {
    char* const data = static_cast<char*>(block.data);
    const std::size_t size = block.size;
    // Where no thread can be started, or the kernel (older than 5.14) does not know the
    // advice, the pages are left to fault in as they are written.
    try {
      return std::async(std::launch::async, [data, size] {
        // From the end backwards, a step at a time, towards the writer: it meets pages ready
        // wherever the two cross, and pages it has written already are passed over quickly.
        constexpr std::size_t step = std::size_t{8} << 20;
        for (std::size_t end = size; end > 0;) {
          const std::size_t begin = end > step ? end - step : 0;
          madvise(data + begin, end - begin, MADV_POPULATE_WRITE);
          end = begin;
        }
      });
    } catch (const std::system_error&) {
    }
  }
#else
  (void)block;
#endif
  return {};
}

}  // namespace base
