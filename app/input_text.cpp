#include "app/input_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QFile>

#include "app/file_error.h"

#ifdef __linux__
#include <sys/mman.h>

namespace {
constexpr std::size_t hugePage = std::size_t{2} << 20;
}  // namespace
#endif

void InputText::Free::operator()(char* data) const { std::free(data); }

// A fresh block faults in page by page as the read fills it, and with 4 KiB pages that costs
// more than the read itself for a large file. On Linux, large blocks are aligned so that the
// kernel can back them with huge pages. (Windows has no aligned_alloc, and no need of it here.)
void InputText::reserve(std::size_t capacity) {
  char* block = nullptr;
#ifdef __linux__
  if (capacity >= hugePage) {
    capacity = (capacity + hugePage - 1) / hugePage * hugePage;
    block = static_cast<char*>(std::aligned_alloc(hugePage, capacity));
    if (block != nullptr) madvise(block, capacity, MADV_HUGEPAGE);  // a hint only
  }
#endif
  if (block == nullptr) block = static_cast<char*>(std::malloc(capacity));
  if (block == nullptr) throw std::bad_alloc();
  if (m_size > 0) std::memcpy(block, m_data.get(), m_size);
  m_data.reset(block);
  m_capacity = capacity;
}

InputText InputText::read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throwFileError("cannot open", path, file);

  InputText input;
  // The size is a hint: a pipe has none, and a file may grow while it is read.
  input.reserve(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)) + 1);
  for (;;) {
    if (input.m_size == input.m_capacity) input.reserve(2 * input.m_capacity);
    const qint64 got = file.read(input.m_data.get() + input.m_size,
                                 static_cast<qint64>(input.m_capacity - input.m_size));
    if (got < 0) throwFileError("cannot read", path, file);
    if (got == 0) return input;
    input.m_size += static_cast<std::size_t>(got);
  }
}
