#include "common/memory/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace trelmor {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Arrays under a megabyte keep their size; larger ones grow to just under whole huge pages
// (room for the allocator's header), never shrink and add less than one huge page.
TEST(MemoryAdvice, HugePageCapacityFillsWholeHugePages) {
  struct Case {
    size_t count;
    size_t element_size;
  };
  const Case cases[] = {
      {0, 8},         {1000, 8},          {(1 << 20) - 1, 1},  {1 << 20, 1},
      {1'000'000, 8}, {kHugePage / 8, 8}, {kHugePage - 32, 1}, {kHugePage - 31, 1},
      {3'000'001, 4}, {65'536, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.element_size));
    const size_t capacity = huge_page_capacity(c.count, c.element_size);
    const size_t bytes = c.count * c.element_size;
    ASSERT_GE(capacity, c.count);
    if (bytes < (size_t{1} << 20)) {
      EXPECT_EQ(capacity, c.count);
      continue;
    }
    const size_t rounded = capacity * c.element_size;
    EXPECT_LT(rounded - bytes, kHugePage);
    EXPECT_EQ((rounded + 32) % kHugePage, 0u);
  }
  // A count whose bytes would overflow is left as it is.
  EXPECT_EQ(huge_page_capacity(SIZE_MAX / 4, 8), SIZE_MAX / 4);
}

}  // namespace
}  // namespace trelmor
