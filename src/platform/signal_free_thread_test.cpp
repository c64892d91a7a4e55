#include "platform/signal_free_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

namespace qx::platform {
namespace {

TEST(SignalFreeThread, BlocksEverySignalInTheThreadOnly) {
  sigset_t before;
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

}  // namespace
}  // namespace qx::platform
