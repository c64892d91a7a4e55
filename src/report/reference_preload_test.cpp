#include "report/reference_preload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// With its team called on for any number of batches waiting, the loader switches between
// its own thread and the team as the feed outruns it: counts, marks and table must be those
// of the plain loader, with repeats and lower case across every batch boundary.
TEST(ReferencePreload, TheTeamLoadsAsThePlainLoader) {
  std::vector<std::string> records;
  for (long i = 0; i < 120000; ++i) {
    const long n = (i * 7919) % 20011;
    records.push_back((i % 3 == 0 ? "name" : "NAME") + std::to_string(n / 3));
    if (i % 5 == 0) records.push_back(records.back());
    if (i % 11 == 0) records.push_back("");
    if (i % 13 == 0) records.push_back("FUNCTION LONGER NAME " + std::to_string(n));
  }
  ReferenceLoader plain;
  std::vector<ReferencePreload::Mark> marks;
  RecordDigest digest;
  for (std::size_t i = 1; i <= records.size(); ++i) {
    const long before = plain.loadedCount();
    plain.add(records[i - 1]);
    digest.add(records[i - 1]);
    if (i % kProgressEvery == 0) marks.push_back({digest.value(), before, plain.loadedCount()});
  }
  const long plainLast = plain.lastRepeatIndex();
  const ReferenceTable expected = plain.takeSorted(4);
  // Four threads give the team one of three sets; sixteen a thread for every set.
  for (const auto& [threads, teamFrom] : {std::pair{4u, 1u}, std::pair{16u, 1u},
                                          std::pair{16u, 2u}, std::pair{16u, 3u}}) {
    PreloadLimits limits;
    limits.teamFrom = teamFrom;
    auto preload = ReferencePreload::start(platform::ThreadBudget(threads), limits);
    ASSERT_TRUE(preload);
    for (const std::string& r : records) preload->add(r);
    preload->finish();
    ASSERT_EQ(preload->records(), static_cast<long>(records.size()));
    for (std::size_t k = 0; k < marks.size(); ++k) {
      EXPECT_EQ(preload->checkpoint(static_cast<long>(k + 1)).loaded, marks[k].loaded) << k;
      EXPECT_EQ(preload->checkpoint(static_cast<long>(k + 1)).shown, marks[k].shown) << k;
      EXPECT_EQ(preload->checkpoint(static_cast<long>(k + 1)).digest, marks[k].digest) << k;
    }
    EXPECT_EQ(preload->last().loaded, plain.loadedCount());
    ASSERT_TRUE(preload->sortingAhead());
    long last = 0;
    const ReferenceTable got = preload->takeSorted(last);
    EXPECT_EQ(last, plainLast);
    EXPECT_EQ(got.texts(), expected.texts()) << threads << " threads, team from " << teamFrom;
  }
}

TEST(ReferencePreload, StopsShortOfItsBound) {
  struct Case {
    PreloadLimits limits;
    long records;  // -1: fewer than fed, but some
  };
  const Case cases[] = {
      {{}, 30001},
      {{4096, 64 << 20}, -1},                    // the index would grow past 4096 slots
      {{1 << 19, 256 << 10}, -1},                // the texts would pass their bound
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
