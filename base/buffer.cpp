#include "base/buffer.h"

#include <cstdlib>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace base {

// Every fresh page costs the system a fault and zeroing; on Linux a buffer of 2 MiB or more
// is given huge pages of its own where the system has them, one fault per 2 MiB rather than
// 512 (typical export, 3,000 x 120, korvex_bench_run, 11 runs alternating, median: 17.4 ms
// with its four buffers of plain pages, 9.1 ms with huge pages). A smaller one keeps plain
// pages: rounded up to 2 MiB, the buffers of every thread of a pass would take more memory than
// their faults cost time.
Buffer allocateBuffer(std::size_t& size) {
  void* data = nullptr;
#ifdef __linux__
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (size >= hugePage && size <= std::numeric_limits<std::size_t>::max() - hugePage) {
    const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    data = std::aligned_alloc(hugePage, rounded);
    if (data != nullptr) {
      madvise(data, rounded, MADV_HUGEPAGE);  // a hint only
      size = rounded;
    }
  }
#endif
  if (data == nullptr) data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) throw std::bad_alloc();
  return Buffer(static_cast<char*>(data));
}

void FreeBuffer::operator()(char* data) const noexcept { std::free(data); }

}  // namespace base
