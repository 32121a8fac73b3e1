// The text hash takes a seed drawn when the program starts: texts crafted to collide under one
// seed spread under another, and nothing read depends on the seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/io/csv_reader.h"
#include "common/table/distinct.h"
#include "common/table/grouping.h"
#include "common/table/text_hash.h"

namespace trelmor {
namespace {

constexpr uint64_t kSeedA = 0x243F6A8885A308D3ULL;
constexpr uint64_t kSeedB = 0x13198A2E03707344ULL;
constexpr uint64_t kBucketBits = 10;
constexpr uint64_t kBucketMask = (uint64_t{1} << kBucketBits) - 1;

// Sets the seed for its lifetime and puts the program's own back afterwards.
class SeedInUse {
 public:
  explicit SeedInUse(uint64_t seed) : previous_(text_hash_seed()) { set_text_hash_seed(seed); }
  ~SeedInUse() { set_text_hash_seed(previous_); }
  SeedInUse(const SeedInUse&) = delete;
  SeedInUse& operator=(const SeedInUse&) = delete;

 private:
  uint64_t previous_;
};

// Texts of several lengths whose hashes under `seed` all fall into one bucket of a table of
// 1024 slots (or any smaller one), found by trying, as an attacker would.
std::vector<std::string> colliding_texts(uint64_t seed, size_t count) {
  const SeedInUse in_use(seed);
  const std::string stems[] = {"k", "Категория ", "a product name longer than a word "};
  std::vector<std::string> found;
  uint64_t bucket = 0;
  for (uint64_t i = 0; found.size() < count; ++i) {
    std::string text = stems[i % 3] + std::to_string(i);
    const uint64_t h = hash_text(text) & kBucketMask;
    if (found.empty()) bucket = h;
    if (h == bucket) found.push_back(std::move(text));
  }
  return found;
}

size_t buckets_taken(const std::vector<std::string>& texts, uint64_t seed) {
  const SeedInUse in_use(seed);
  std::set<uint64_t> buckets;
  for (const std::string& text : texts) buckets.insert(hash_text(text) & kBucketMask);
  return buckets.size();
}

TEST(TextHashSeed, ReachesTextsOfEveryLength) {
  for (size_t length : {0, 1, 3, 4, 7, 8, 9, 16, 17, 32, 33, 100}) {
    const std::string text(length, 'x');
    uint64_t under_a = 0;
    uint64_t under_b = 0;
    {
      const SeedInUse in_use(kSeedA);
      under_a = hash_text(text);
    }
    {
      const SeedInUse in_use(kSeedB);
      under_b = hash_text(text);
    }
    EXPECT_NE(under_a, under_b) << "length " << length;
  }
}

TEST(TextHashSeed, TextsCollidingUnderOneSeedSpreadUnderAnother) {
  const std::vector<std::string> texts = colliding_texts(kSeedA, 128);
  EXPECT_EQ(buckets_taken(texts, kSeedA), 1u);
  // 128 texts thrown at random into 1024 buckets share about 8 of them.
  EXPECT_GT(buckets_taken(texts, kSeedB), 105u);
}

struct Loaded {
  std::vector<std::string> cells;       // the text column, row by row
  std::vector<std::string> dictionary;  // its texts in code order
  std::vector<std::string> distinct;    // distinct values in order of appearance
  std::vector<std::string> group_keys;  // the keys of a grouping, in group order
};

Loaded load(const std::string& csv, uint64_t seed, const CsvReadOptions& options) {
  const SeedInUse in_use(seed);
  const Table table = read_csv_text(csv, "colliding.csv", options);
  Loaded out;
  const Column& column = table.column("category");
  for (size_t row = 0; row < column.size(); ++row)
    out.cells.emplace_back(column.is_missing(row) ? "(missing)" : column.text_at(row));
  for (std::string_view text : column.dictionary().values()) out.dictionary.emplace_back(text);
  const Column distinct = distinct_values(column);
  for (size_t row = 0; row < distinct.size(); ++row)
    out.distinct.emplace_back(distinct.is_missing(row) ? "(missing)" : distinct.text_at(row));
  const Grouping grouping = group_rows(table, {"category"});
  const Column& keys = grouping.keys.column(0);
  for (size_t row = 0; row < keys.size(); ++row) out.group_keys.emplace_back(keys.text_at(row));
  return out;
}

// Texts that collide under one seed load into the same table under another, on one thread and
// in parallel chunks.
TEST(TextHashSeed, LoadedTablesAreTheSameUnderEverySeed) {
  const std::vector<std::string> texts = colliding_texts(kSeedA, 128);
  std::string csv = "category,amount\n";
  // Every text three times, the repeats in an order of their own, and some missing cells.
  for (size_t round = 0; round < 3; ++round)
    for (size_t i = 0; i < texts.size(); ++i) {
      const size_t k = (i * (2 * round + 1) + round * 7) % texts.size();
      csv += (k % 25 == 0 ? std::string() : texts[k]) + "," + std::to_string(i) + "\n";
    }
  const CsvReadOptions one_thread{.threads = 1};
  const CsvReadOptions chunked{.chunk_bytes = 1024, .threads = 2};
  const Loaded reference = load(csv, kSeedA, one_thread);
  ASSERT_EQ(reference.cells.size(), 3 * texts.size());
  ASSERT_EQ(reference.dictionary.size(), texts.size() - 6);  // 0, 25, ..., 125 missing
  for (const uint64_t seed : {kSeedA, kSeedB, ~kSeedA})
    for (const CsvReadOptions& options : {one_thread, chunked}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", threads " + std::to_string(options.threads));
      const Loaded loaded = load(csv, seed, options);
      EXPECT_EQ(loaded.cells, reference.cells);
      EXPECT_EQ(loaded.dictionary, reference.dictionary);
      EXPECT_EQ(loaded.distinct, reference.distinct);
      EXPECT_EQ(loaded.group_keys, reference.group_keys);
    }
}

}  // namespace
}  // namespace trelmor
