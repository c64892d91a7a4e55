#include "report/reference_preload.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::report {
namespace {

std::unique_ptr<ReferencePreload> fed(long n, PreloadLimits limits = {}) {
  auto preload = ReferencePreload::start(platform::ThreadBudget(2), limits);
  if (!preload) return nullptr;
  for (long i = 0; i < n; ++i) preload->add("NAME" + std::to_string(i));
  return preload;
}

// What reading those records back would show, loaded one after another.
TEST(ReferencePreload, MarksAreTheCountsOfThePlainLoader) {
  const long n = 2 * kProgressEvery + 5;
  auto preload = fed(n);
  ASSERT_TRUE(preload);
  preload->finish();
  ASSERT_EQ(preload->records(), n);
  ReferenceLoader plain;
  RecordDigest digest;
  long before = 0;
  for (long i = 1; i <= n; ++i) {
    const std::string r = "NAME" + std::to_string(i - 1);
    before = plain.loadedCount();
    plain.add(r);
    digest.add(r);
    if (i % kProgressEvery == 0) {
      const ReferencePreload::Mark& m = preload->checkpoint(i / kProgressEvery);
      EXPECT_EQ(m.shown, before);
      EXPECT_EQ(m.loaded, plain.loadedCount());
      EXPECT_EQ(m.digest, digest.value());
    }
  }
  EXPECT_EQ(preload->last().shown, before);
  EXPECT_EQ(preload->last().loaded, n);
  EXPECT_EQ(preload->last().digest, digest.value());
  EXPECT_EQ(preload->loader()->loadedCount(), n);
}

TEST(ReferencePreload, StopsShortOfItsBound) {
  struct Case {
    PreloadLimits limits;
    long records;  // -1: fewer than fed, but some
  };
  const Case cases[] = {
      {{}, 30001},
      {{4096, 64 << 20}, -1},                    // the index would grow past 4096 slots
      {{1 << 19, (1 << 20) + (128 << 10)}, -1},  // the texts would pass their bound
  };
  for (const Case& c : cases) {
    auto preload = fed(30000, c.limits);
    ASSERT_TRUE(preload);
    preload->add("MORE");
    preload->finish();
    if (c.records >= 0) {
      EXPECT_EQ(preload->records(), c.records);
    } else {
      EXPECT_GT(preload->records(), 0);
      EXPECT_LT(preload->records(), 30000);
      EXPECT_LE(preload->loader()->slotCount(), c.limits.maxSlots);
      EXPECT_LE(preload->loader()->textBytes(), c.limits.maxTextBytes);
    }
  }
}

TEST(ReferencePreload, ARecordLongerThanABatchEndsTheFeed) {
  auto preload = fed(100);
  ASSERT_TRUE(preload);
  preload->add(std::string(70000, 'Q'));
  preload->add("AFTER");
  preload->finish();
  EXPECT_EQ(preload->records(), 100);
}

// A pass that ends early (an error, a restart) leaves the thread anywhere: waiting for work,
// or with a full queue.
TEST(ReferencePreload, ThreadEndsWhereverThePassStops) {
  EXPECT_TRUE(ReferencePreload::start(platform::ThreadBudget(2)));
  EXPECT_FALSE(ReferencePreload::start(platform::ThreadBudget(1)));
  EXPECT_TRUE(fed(500000));
  auto finished = fed(10);
  finished->finish();
  finished.reset();
}

}  // namespace
}  // namespace qx::report
