/*
 * Runs work on threads started with their signals blocked, and counts the processors available for
 * it. runInParallel starts its extra jobs through startSignalFreeThread, keeps their exceptions by
 * job number and rethrows only once the threads are joined, because they hold references to its
 * locals.
 */
#include "platform/signal_free_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <vector>

namespace qx::platform {

std::thread startSignalFreeThread(std::function<void()> body) {
  // A thread takes the signal mask of the one that starts it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  // Its destructor runs after the returned thread is built, so the thread has already inherited
  // the blocked mask; it also runs when the start throws.
  struct Restore {
    sigset_t& mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{old};
  return std::thread(std::move(body));
}

void runInParallel(unsigned count, const std::function<void(unsigned)>& job) {
  std::vector<std::exception_ptr> failures(count);
  // An exception leaving a thread's function would terminate the process. Each job writes only its
  // own slot, so no lock is needed.
  const auto guarded = [&](unsigned i) {
    try {
      job(i);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<unsigned> leftOver;
  for (unsigned i = 1; i < count; ++i) {
    try {
      threads.push_back(startSignalFreeThread([&guarded, i] { guarded(i); }));
    } catch (const std::system_error&) {
      leftOver.push_back(i);
    }
  }
  if (count != 0) guarded(0);
  for (unsigned i : leftOver) guarded(i);
  for (std::thread& t : threads) t.join();
  // The lowest index wins: if jobs 1 and 3 fail, job 1's exception is passed on.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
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
