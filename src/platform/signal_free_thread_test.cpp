/*
 * Checks the thread helpers against the real system: signal masks are read inside and outside a
 * started thread, jobs are counted per index, and the process's affinity is narrowed for a moment
 * to see the processor count follow.
 */
#include "platform/signal_free_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <new>
#include <vector>

namespace qx::platform {
namespace {

TEST(SignalFreeThread, BlocksEverySignalInTheThreadOnly) {
  sigset_t before;
  // With a null new set the call changes nothing and only reports the current mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  bool termBlocked = false, intBlocked = false;
  std::thread t = startSignalFreeThread([&] {
    sigset_t inside;
    pthread_sigmask(SIG_SETMASK, nullptr, &inside);
    termBlocked = sigismember(&inside, SIGTERM) == 1;
    intBlocked = sigismember(&inside, SIGINT) == 1;
  });
  t.join();
  EXPECT_TRUE(termBlocked);
  EXPECT_TRUE(intBlocked);
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
}

TEST(RunInParallel, RunsEveryJobOnceAndPassesOnAFailure) {
  std::vector<int> runs(5);
  runInParallel(5, [&](unsigned i) { ++runs[i]; });
  EXPECT_EQ(runs, std::vector<int>(5, 1));
  // Job 2 throws on a thread of its own, so the exception has to cross to the caller.
  EXPECT_THROW(runInParallel(3,
                             [](unsigned i) {
                               if (i == 2) throw std::bad_alloc();
                             }),
               std::bad_alloc);
}

TEST(UsableProcessors, FollowsTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
  // CPU 0 may be outside the allowed set, so the lowest allowed one is searched for.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableProcessors(), 1u);
  // Affinity outlives the test, so the old mask is put back for whatever runs next in this
  // process.
  sched_setaffinity(0, sizeof before, &before);
}

}  // namespace
}  // namespace qx::platform
