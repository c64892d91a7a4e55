#include "html/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/signal_free_thread.h"

namespace qx::html {

void forEachParallel(std::size_t count, unsigned workers,
                     const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstLock;
  auto work = [&] {
    for (std::size_t i; !failed.load() && (i = next.fetch_add(1)) < count;) {
      try {
        body(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(firstLock);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  const std::size_t helpers = workers > 1 && count > 1 ? std::min<std::size_t>(workers, count) - 1 : 0;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t t = 0; t < helpers; ++t) threads.push_back(platform::startSignalFreeThread(work));
  } catch (...) {
    failed = true;  // no thread to be had: the ones started stop, and the error goes up
    for (auto& t : threads) t.join();
    throw;
  }
  work();
  for (auto& t : threads) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace qx::html
