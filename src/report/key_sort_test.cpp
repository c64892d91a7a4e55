#include "report/key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace qx::report {
namespace {

std::vector<std::pair<std::uint64_t, std::uint64_t>> halves(const std::vector<SortKey>& keys) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (const SortKey& k : keys) out.emplace_back(k.high, k.low);
  return out;
}

// The high half decides first, both halves compare unsigned (a top bit set is the greater),
// and every key keeps its index.
TEST(SortKeys, OrdersByHighThenLowUnsigned) {
  constexpr std::uint64_t kTop = 0x8000000000000000ull;
  std::vector<SortKey> keys = {
      {kTop, 0, 0}, {kTop - 1, ~0ull, 1}, {0, kTop, 2}, {0, kTop - 1, 3}, {~0ull, 0, 4},
      {0, 0, 5},    {kTop, 0, 6},         {1, 0, 7}};
  sortKeys(keys);
  EXPECT_EQ(halves(keys), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0},
                                                                                {0, kTop - 1},
                                                                                {0, kTop},
                                                                                {1, 0},
                                                                                {kTop - 1, ~0ull},
                                                                                {kTop, 0},
                                                                                {kTop, 0},
                                                                                {~0ull, 0}}));
  EXPECT_EQ(keys[0].index, 5u);
  EXPECT_EQ(keys[4].index, 1u);
  EXPECT_EQ(keys[7].index, 4u);
}

// Sorted in parts on threads and merged, for every number of parts the machine may choose,
// and for sizes that do not divide evenly: the same order, and every index kept once.
TEST(SortKeys, ManyKeysWithFewDistinctHighHalvesInAnyNumberOfParts) {
  for (unsigned parts : {1u, 2u, 3u, 4u, 0u}) {
    for (std::uint32_t size : {20000u, 65537u}) {
      SCOPED_TRACE(testing::Message() << parts << " parts, " << size << " keys");
      std::mt19937_64 rng(7);
      std::vector<SortKey> keys;
      for (std::uint32_t i = 0; i < size; ++i) keys.push_back({rng() % 5 << 61, rng() % 1000, i});
      std::vector<SortKey> expected = keys;
      std::stable_sort(expected.begin(), expected.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.high, a.low) < std::tie(b.high, b.low);
      });
      sortKeys(keys, parts);
      EXPECT_EQ(halves(keys), halves(expected));
      std::vector<bool> seen(size);
      for (const SortKey& k : keys) seen[k.index] = true;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), true), size);
    }
  }
}

}  // namespace
}  // namespace qx::report
