/*
 * Tests parallel runs over a range of indexes and the thread count read from the environment. The
 * runs must cover each index once, report failures in a fixed way and finish even when nested.
 */
#include "common/parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trelmor {
namespace {

TEST(ForEachIndex, RunsEveryIndexExactlyOnce) {
  for (size_t count : {0u, 1u, 2u, 3u, 1000u}) {
    std::vector<std::atomic<int>> runs(count);
    for_each_index(count, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << "index " << i << " of " << count;
  }
}

// Indexes 7 and 31 both throw, but the caller gets only the exception of 7, whichever came first
// in time. The count of 50 shows that a failure stops no other index.
TEST(ForEachIndex, RethrowsTheLowestFailingIndexAfterAllHaveRun) {
  std::atomic<int> ran{0};
  try {
    for_each_index(50, [&](size_t i) {
      ++ran;
      if (i == 7 || i == 31) throw std::runtime_error("index " + std::to_string(i));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "index 7");
  }
  EXPECT_EQ(ran, 50);
}

// Outer calls hold threads while they wait for inner runs, so waiting for a free thread could hang
// here.
TEST(ForEachIndex, NestedRunsFinishWhenEveryThreadIsBusy) {
  std::atomic<int> inner{0};
  for_each_index(8, [&](size_t) { for_each_index(16, [&](size_t) { ++inner; }); });
  EXPECT_EQ(inner, 8 * 16);
}

TEST(MachineThreadCount, FollowsAValidSettingAndIgnoresOthers) {
  // hardware_concurrency may return 0 when the number is unknown.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const struct {
    const char* setting;
    unsigned expected;
  } cases[] = {{"1", 1},         {"3", 3},         {"0", hardware},
               {"-2", hardware}, {"2x", hardware}, {"", hardware}};
  for (const auto& c : cases) {
    ::setenv("TRELMOR_THREADS", c.setting, 1);
    EXPECT_EQ(machine_thread_count(), c.expected) << "TRELMOR_THREADS=" << c.setting;
  }
  ::unsetenv("TRELMOR_THREADS");
}

}  // namespace
}  // namespace trelmor
