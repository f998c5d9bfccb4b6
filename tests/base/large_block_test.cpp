#include "base/large_block.h"

#include <cstddef>
#include <cstring>
#include <future>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Every byte of a block, up to the size it reports, is writable (and ASan watches).
TEST(LargeBlockTest, HoldsAtLeastWhatWasAskedFor) {
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, hugePage - 1, hugePage + 1}) {
    const LargeBlock block = allocateLargeBlock(size);
    ASSERT_NE(block.data, nullptr) << size;
    EXPECT_GE(block.size, size);
    std::memset(block.data, 'x', block.size);
    freeLargeBlock(block.data);
  }
}

TEST(LargeBlockTest, PreparesPagesWithoutChangingWhatIsWrittenMeanwhile) {
  const LargeBlock block = allocateLargeBlock(std::size_t{32} << 20);
  auto* const bytes = static_cast<unsigned char*>(block.data);
  const auto pattern = [](std::size_t i) { return static_cast<unsigned char>(i * 7 + 1); };
  {
    const std::future<void> prepared = preparePages(block);  // waits when it goes
    for (std::size_t i = 0; i < block.size; ++i) bytes[i] = pattern(i);
  }
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < block.size; ++i) wrong += bytes[i] != pattern(i) ? 1u : 0u;
  EXPECT_EQ(wrong, 0u);
  freeLargeBlock(block.data);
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
