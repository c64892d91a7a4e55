#include "platform/thread_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sched.h>

namespace qx::platform {
namespace {

struct Shares {
  unsigned scan;
  bool preload;
  unsigned team;
  bool writeBehind;
  unsigned sortParts, pageWriters, outputWriters;
  bool whereUsedBeside;
  bool operator==(const Shares&) const = default;
};

Shares sharesOf(const ThreadBudget& b) {
  return {b.scanThreads(), b.preload(),     b.preloadTeam(),   b.writeBehind(),
          b.sortParts(),   b.pageWriters(), b.outputWriters(), b.whereUsedBeside()};
}

// One thread is the program's own and no other; two give the preload, then a scan thread and
// the preload's team; from eleven on every part has all it can use, from twelve the reader too.
TEST(ThreadBudget, EachPartsShare) {
  const std::pair<unsigned, Shares> table[] = {
      {1, {0, false, 0, false, 1, 1, 1, false}}, {2, {0, true, 0, false, 1, 1, 2, true}},
      {3, {1, true, 0, false, 2, 2, 3, true}},   {4, {1, true, 1, false, 3, 3, 4, true}},
      {6, {2, true, 2, false, 4, 5, 4, true}},   {10, {3, true, 3, true, 4, 8, 4, true}},
      {11, {3, true, 4, true, 4, 8, 4, true}},   {64, {3, true, 4, true, 4, 8, 4, true}},
  };
  for (const auto& [threads, shares] : table)
    EXPECT_EQ(sharesOf(ThreadBudget(threads)), shares) << threads << " threads";
  // The lines are read ahead only once every other part of the pass has its threads.
  EXPECT_FALSE(ThreadBudget(11).readAhead());
  EXPECT_TRUE(ThreadBudget(12).readAhead());
  EXPECT_EQ(ThreadBudget(0), ThreadBudget(1));
}

// The threads alive at once in each stretch of a run, the program's own among them, never pass
// the count: the pass (scan threads and the reader, preload and the team it starts, one for
// each set at most, and both files written behind), the preload's sort beside the read-back,
// then the where-used reader with its fact scanners, the output writers with their file's
// writer, and the page writers with the index page's writer, each beside the printer stream's
// writer.
TEST(ThreadBudget, NoStretchOfARunPassesTheCount) {
  for (unsigned n = 1; n <= 64; ++n) {
    const ThreadBudget b(n);
    const unsigned printer = b.writeBehind() ? 1 : 0;
    const unsigned team = std::min(b.preloadTeam(), b.sortParts() > 1 ? b.sortParts() : 0);
    const unsigned pass = 1 + b.scanThreads() + (b.readAhead() ? 1 : 0) +
                          (b.preload() ? 1 + team : 0) + 2 * printer;
    const unsigned sortAhead = 1 + (b.preload() ? b.sortParts() : 0) + printer;
    const unsigned sortHere = b.sortParts() + printer;
    const unsigned reader = 1 + (b.whereUsedBeside() ? 1 + b.factScanners() : 0) + printer;
    const unsigned outputs = b.outputWriters() + 2 * printer;
    const unsigned pages = b.pageWriters() + (b.pageWriters() > 1 ? 1 : 0) + printer;
    for (unsigned alive : {pass, sortAhead, sortHere, reader, outputs, pages})
      EXPECT_LE(alive, n) << n << " threads: pass " << pass << ", sort " << sortAhead << "/"
                          << sortHere << ", reader " << reader << ", outputs " << outputs
                          << ", pages " << pages;
  }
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
