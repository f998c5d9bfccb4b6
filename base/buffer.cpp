#include "base/buffer.h"

#include <cstdlib>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace base {

// Every fresh page costs the system a fault and zeroing; on Linux a buffer is given huge pages
// of its own where the system has them, one fault per 2 MiB rather than 512. Typical export,
// 3,000 x 120 (korvex_bench_run, 11 runs alternating, median): 17.4 ms with the buffers of
// plain pages, 9.1 ms with huge pages, against 8.1 ms for the run that read the whole export
// into one block. A buffer then takes at least 2 MiB: a press holds four at once at most (its
// table's two readers and two writers; its first pass's two readers go before).
Buffer allocateBuffer(std::size_t& size) {
  void* data = nullptr;
#ifdef __linux__
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (size <= std::numeric_limits<std::size_t>::max() - hugePage) {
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
