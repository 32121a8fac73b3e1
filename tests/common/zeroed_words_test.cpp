#include "common/table/zeroed_words.h"

#include <gtest/gtest.h>

#include <utility>

namespace trelmor {
namespace {

// Small tables come from the heap, large ones from their own mapping: both start zero and
// copy and move like values.
TEST(ZeroedWords, StartZeroAndCopyAndMoveLikeValues) {
  for (const size_t count : {size_t{0}, size_t{10}, size_t{1} << 20, (size_t{1} << 20) + 3}) {
    SCOPED_TRACE(count);
    ZeroedWords words(count);
    ASSERT_EQ(words.size(), count);
    size_t nonzero = 0;
    for (const uint64_t w : words) nonzero += w != 0;
    EXPECT_EQ(nonzero, 0u);
    for (size_t i = 0; i < count; i += 4097) words[i] = i + 1;

    ZeroedWords copy(words);
    ZeroedWords assigned;
    assigned = copy;
    for (size_t i = 0; i < count; i += 4097) {
      EXPECT_EQ(copy[i], i + 1);
      EXPECT_EQ(assigned[i], i + 1);
    }
    if (count > 0) {
      copy[0] = 0;  // copies are independent
      EXPECT_EQ(words[0], 1u);
    }

    ZeroedWords moved(std::move(words));
    EXPECT_EQ(moved.size(), count);
    EXPECT_TRUE(words.empty());  // a moved-from table is empty
    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), count);
  }
}

}  // namespace
}  // namespace trelmor
