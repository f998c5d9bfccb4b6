/*
 * Holds the word-wise masks and, on x86 builds with SSE2, the SSE2 ones to plain byte comparisons,
 * for every byte value at every place of a 64-byte block.
 */
#include "base/block_masks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(BlockMasksTest, MarkTabsContinuationsAndFourByteLeadsWhereverTheyStand) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    for (std::size_t at = 0; at < 64; ++at) {
      std::string block(64, 'a');
      block[at] = static_cast<char>(byte);
      const std::uint64_t bit = std::uint64_t{1} << at;
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);
      // The shorter size ends the block right at the tested byte: place 5 gives sizes 6 and 64,
      // both expecting bit 32.
      for (const std::size_t size : {at + 1, std::size_t{64}}) {
        std::vector<BlockMasks> found = {blockMasksByWords(block.data(), size)};
#if defined(__SSE2__) || defined(_M_X64)
        found.push_back(blockMasksBySse2(block.data(), size));
#endif
        for (const BlockMasks& masks : found) {
          EXPECT_EQ(masks.tabs, byte == '\t' ? bit : 0);
          EXPECT_EQ(masks.continuations, byte >= 0x80 && byte <= 0xBF ? bit : 0);
          // Bytes 0xF5 to 0xFF, which valid UTF-8 never holds, must count as leads too.
          EXPECT_EQ(masks.fourByteLeads, byte >= 0xF0 ? bit : 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace base
