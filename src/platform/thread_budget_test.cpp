#include "platform/thread_budget.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace qx::platform {
namespace {

struct Shares {
  unsigned scan, sortParts;
  bool preload, writeBehind;
  unsigned outputWriters;
  bool operator==(const Shares&) const = default;
};

Shares sharesOf(const ThreadBudget& b) {
  return {b.scanThreads(), b.sortParts(), b.preload(), b.writeBehind(), b.outputWriters()};
}

// One thread is the program's own and no other; from two on each part gets its share, up to
// what it can use.
TEST(ThreadBudget, EachPartsShare) {
  const std::pair<unsigned, Shares> table[] = {
      {1, {0, 1, false, false, 1}}, {2, {1, 2, true, true, 2}}, {3, {2, 3, true, true, 3}},
      {4, {3, 4, true, true, 4}},   {5, {3, 4, true, true, 4}}, {64, {3, 4, true, true, 4}},
  };
  for (const auto& [threads, shares] : table)
    EXPECT_EQ(sharesOf(ThreadBudget(threads)), shares) << threads << " threads";
  EXPECT_EQ(ThreadBudget(0), ThreadBudget(1));
}

// Unset, the count is the processors the process may run on, as taskset leaves them.
TEST(ThreadBudget, OptionOrTheProcessorsOfTheProcess) {
  EXPECT_EQ(ThreadBudget::forOption(1).threads(), 1u);
  EXPECT_EQ(ThreadBudget::forOption(7).threads(), 7u);
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(ThreadBudget::forOption(0).threads(), static_cast<unsigned>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const ThreadBudget single = ThreadBudget::forOption(0);
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(single, ThreadBudget(1));
}

}  // namespace
}  // namespace qx::platform
