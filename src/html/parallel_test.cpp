/*
 * Checks the promises of makeInOrder: ordered use, slots reused only once free, and a stop on the
 * first exception. Each slot holds the number of its item while it is occupied and -1 otherwise,
 * so an early overwrite or a wrong slot shows at once.
 */
#include "html/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace qx::html {
namespace {

TEST(MakeInOrder, UsesEveryItemInOrderWithinItsSlots) {
  struct Case {
    std::size_t count, slots;
    unsigned workers;
  };
  // The cases cover few slots, a single slot, a lone worker, more slots than items, and no items.
  const Case cases[] = {{1000, 3, 4}, {1000, 1, 4}, {500, 64, 1}, {7, 100, 3}, {0, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, " << c.slots << " slots, " << c.workers
                                    << " workers");
    // Follows the clamping in makeInOrder: 7 items with 100 slots need 7, and 0 items still give
    // one.
    std::vector<long> slots(std::min(c.slots, std::max<std::size_t>(c.count, 1)), -1);
    std::vector<std::size_t> used;
    makeInOrder(
        c.count, c.workers, c.slots,
        [&](std::size_t slot, std::size_t i) {
          // The slot is free: the item it held before is used already.
          EXPECT_EQ(slots[slot], -1);
          slots[slot] = static_cast<long>(i);
        },
        [&](std::size_t slot, std::size_t i) {
          EXPECT_EQ(slots[slot], static_cast<long>(i));
          slots[slot] = -1;
          // Needs no lock, because use runs only on the calling thread.
          used.push_back(i);
        });
    ASSERT_EQ(used.size(), c.count);
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(used[i], i);
  }
}

TEST(MakeInOrder, AFailureInMakingOrUsingStopsAllAndIsThrown) {
  for (const bool inUse : {false, true}) {
    for (const unsigned workers : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << (inUse ? "use" : "make") << " fails, " << workers << " workers");
      std::atomic<std::size_t> usedCount{0};
      EXPECT_THROW(makeInOrder(
                       10000, workers, 8,
                       [&](std::size_t, std::size_t i) {
                         if (!inUse && i == 500) throw std::runtime_error("make");
                       },
                       [&](std::size_t, std::size_t i) {
                         // Throws before the count goes up, so item 500 is not counted.
                         if (inUse && i == 500) throw std::runtime_error("use");
                         ++usedCount;
                       }),
                   std::runtime_error);
      // Items 0 to 499 are the most that can be used. A failure in making may leave fewer, since
      // items already made are dropped.
      EXPECT_LE(usedCount.load(), 500u);
    }
  }
}

}  // namespace
}  // namespace qx::html
