#include "base/pool.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Pieces taken in order by whichever thread is free and finished in their turns come out in
// order, each once, on every pool size; the runs of two callers at once share the helpers.
TEST(PoolTest, FinishesEveryPieceOnceInOrderOnAnyNumberOfThreads) {
  for (std::size_t threads = 1; threads <= 9; ++threads) {
    Pool pool(threads);
    for (int round = 0; round < 3; ++round) {
      constexpr std::size_t pieces = 500;
      std::atomic<std::size_t> next = 0;
      Turns turns;
      std::vector<std::size_t> finished;
      std::mutex threadsMutex;
      std::set<std::thread::id> ran;
      pool.run([&] {
        for (std::size_t piece; (piece = next++) < pieces;) {
          {
            const std::lock_guard lock(threadsMutex);
            ran.insert(std::this_thread::get_id());
          }
          if (!turns.waitFor(piece)) return;
          finished.push_back(piece);
          turns.pass();
        }
      });
      ASSERT_EQ(finished.size(), pieces) << threads << " threads";
      for (std::size_t i = 0; i < pieces; ++i) ASSERT_EQ(finished[i], i);
      EXPECT_LE(ran.size(), threads);
    }
  }
}

// A failure ends every turn: the threads that wait for a later one return, and the run ends.
TEST(PoolTest, AFailureEndsEveryTurn) {
  Pool pool(4);
  std::atomic<std::size_t> next = 0;
  Turns turns;
  std::atomic<std::size_t> finished = 0;
  pool.run([&] {
    for (std::size_t piece; (piece = next++) < 100;) {
      if (piece == 37) turns.fail(std::make_exception_ptr(std::runtime_error("piece 37")));
      if (!turns.waitFor(piece)) return;
      ++finished;
      turns.pass();
    }
  });
  EXPECT_LE(finished, 37u);
  ASSERT_TRUE(turns.failure());
  EXPECT_THROW(std::rethrow_exception(turns.failure()), std::runtime_error);
}

// Two callers at once: each run does all of its own work, whoever helps.
TEST(PoolTest, RunsOfTwoCallersAtOnceEachEnd) {
  Pool pool(3);
  std::atomic<int> sums[2] = {0, 0};
  std::thread other([&] {
    std::atomic<int> next = 0;
    pool.run([&] {
      for (int i; (i = next++) < 1000;) sums[1] += i;
    });
  });
  std::atomic<int> next = 0;
  pool.run([&] {
    for (int i; (i = next++) < 1000;) sums[0] += i;
  });
  other.join();
  EXPECT_EQ(sums[0], 499'500);
  EXPECT_EQ(sums[1], 499'500);
}

}  // namespace
}  // namespace base
