#include "base/source_sums.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "base/line_reader.h"

namespace base {
namespace {

using ::testing::Throws;

// All that `read` gives from `start` on, asked for `ask` bytes at a time.
std::string readAll(const ReadAt& read, std::uint64_t start = 0, std::size_t ask = 5) {
  std::string all;
  std::string buffer(ask, '\0');
  for (std::uint64_t at = start;;) {
    const std::size_t got = read(at, buffer.data(), ask);
    if (got == 0) return all;
    all.append(buffer, 0, got);
    at += got;
  }
}

// The first read records, in reads of any size and position, what it gives.
TEST(SummedReadTest, RecordsTheSourceAsItGivesIt) {
  for (const std::string_view text : {"", "abc", "abcdefgh", "abcdefghijklmnopqrstu"}) {
    for (const std::size_t ask : {1u, 3u, 4u, 7u, 64u}) {
      SCOPED_TRACE(std::string(text) + " in reads of " + std::to_string(ask));
      SourceSums sums(4);
      EXPECT_EQ(readAll(SummedRead::recording(readText(text), sums), 0, ask), text);
      EXPECT_TRUE(sums.complete());
      EXPECT_EQ(sums.size(), text.size());
      // Read again, from anywhere, it gives the same bytes.
      const ReadAt checked = SummedRead::checking(readText(text), sums);
      EXPECT_EQ(readAll(checked, 0, ask), text);
      if (text.size() > 5) {
        EXPECT_EQ(readAll(checked, 5, ask), text.substr(5));
      }
    }
  }
}

// `text` with byte `at` set to `byte`.
std::string withByte(std::string text, std::size_t at, char byte) {
  text.at(at) = byte;
  return text;
}

// A second read gives the first read's bytes or throws: never a byte of another version.
TEST(SummedReadTest, GivesTheRecordedBytesOrThrows) {
  const std::string first = "Filiaalnaam\tA\tB\t\nCentrum\t1\t2\t\nNoord\t3\t4\t\n";
  struct Case {
    const char* name;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", first, true},
      {"a byte changed", withByte(first, 30, '9'), false},
      {"a byte changed in the last chunk", withByte(first, first.size() - 3, '9'), false},
      {"cut", first.substr(0, 20), false},
      {"cut at a chunk's end", first.substr(0, 16), false},
      {"emptied", "", false},
      // What comes after the recorded end is no part of the version that was read.
      {"grown", first + "Zuid\t5\t6\t\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceSums sums(8);
    EXPECT_EQ(readAll(SummedRead::recording(readText(first), sums)), first);
    const ReadAt checked = SummedRead::checking(readText(c.second), sums);
    if (c.same) {
      EXPECT_EQ(readAll(checked), first);
    } else {
      EXPECT_THAT([&] { readAll(checked); }, Throws<SourceChanged>());
    }
  }
}

// The first read itself: a chunk read again (the line reader starts again from the top where
// the header row is far down) must be what it was.
TEST(SummedReadTest, ARecordedChunkReadAgainMustBeTheSame) {
  std::string text = "abcdefghij";
  SourceSums sums(4);
  const ReadAt recording = SummedRead::recording(readText(text), sums);
  char buffer[4];
  ASSERT_EQ(recording(0, buffer, 4), 4u);
  ASSERT_EQ(recording(4, buffer, 4), 4u);
  text[1] = 'X';
  EXPECT_THAT([&] { recording(0, buffer, 4); }, Throws<SourceChanged>());
  EXPECT_EQ(recording(4, buffer, 4), 4u);  // the chunk that did not change
}

// A line reader through a checking read: lines of the recorded source, whatever its chunks.
TEST(SummedReadTest, ServesALineReaderOfAnyChunk) {
  const std::string text = "one\ttwo\nthree\tfour\tfive\n\nsix";
  SourceSums sums;
  EXPECT_EQ(readAll(SummedRead::recording(readText(text), sums)), text);
  for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
    LineReader lines(SummedRead::checking(readText(text), sums), chunk);
    std::string joined;
    std::string_view line;
    while (lines.next(line)) joined.append(line).append("\n");
    EXPECT_EQ(joined, text + "\n") << "chunks of " << chunk;
  }
}

// Two chunks of one size that differ in two bytes and have the same XXH3 under its public
// default secret: in two stripes of one block, a lane whose low half is the secret's bytes
// adds nothing but itself, so a byte raised in one and lowered in the other leaves the sum as
// it was. Keyed with the process's own secret, the second is another version.
TEST(SummedReadTest, APairAimedAtThePublicSecretIsTold) {
  std::string first(LineReader::defaultChunk, 'a');
  for (const std::size_t stripe : {0u, 1u}) {
    first.replace(stripe * 64, 4, reinterpret_cast<const char*>(XXH3_kSecret) + stripe * 8, 4);
    first[stripe * 64 + 4] = 'b';
  }
  std::string second = first;
  second[4] = 'c';
  second[64 + 4] = 'a';
  ASSERT_EQ(XXH3_64bits(first.data(), first.size()), XXH3_64bits(second.data(), second.size()));

  SourceSums sums;
  EXPECT_EQ(readAll(SummedRead::recording(readText(first), sums), 0, 4096), first);
  const ReadAt checked = SummedRead::checking(readText(second), sums);
  EXPECT_THAT([&] { readAll(checked, 0, 4096); }, Throws<SourceChanged>());
}

}  // namespace
}  // namespace base
