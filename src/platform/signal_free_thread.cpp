#include "platform/signal_free_thread.h"

#include <pthread.h>
#include <signal.h>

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

}  // namespace qx::platform
