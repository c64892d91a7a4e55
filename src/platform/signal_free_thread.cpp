#include "platform/signal_free_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>

namespace qx::platform {

std::thread startSignalFreeThread(std::function<void()> body) {
  // A thread takes the signal mask of the one that starts it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  struct Restore {
    sigset_t& mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{old};
  return std::thread(std::move(body));
}

unsigned usableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace qx::platform
