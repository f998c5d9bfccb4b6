#include "base/large_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Every byte of a block is writable, at every size around the huge page's (ASan watches); on
// Linux, where the kernel is asked for huge pages, a block of one or more starts on one.
TEST(LargeBlockTest, HoldsWhatWasAskedForOnHugePagesWhereTheyApply) {
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, hugePage - 1, hugePage, hugePage + 1, 3 * hugePage}) {
    const LargeBuffer block = allocateLargeBuffer(size);
    ASSERT_NE(block.get(), nullptr) << size;
    std::memset(block.get(), 'x', size);
#ifdef __linux__
    if (size >= hugePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % hugePage, 0u) << size;
    }
#endif
  }
}

TEST(LargeBlockTest, VectorsGrowThroughItAndRefuseImpossibleSizes) {
  std::vector<std::size_t, LargeBlockAllocator<std::size_t>> values;
  for (std::size_t i = 0; i < 1'000'000; ++i) values.push_back(i);  // past several huge pages
  EXPECT_EQ(values[999'999], 999'999u);

  LargeBlockAllocator<std::string_view> allocator;
  EXPECT_THROW((void)allocator.allocate(std::numeric_limits<std::size_t>::max() / 2),
               std::bad_array_new_length);
}

}  // namespace
}  // namespace base
