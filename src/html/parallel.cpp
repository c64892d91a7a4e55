#include "html/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cstdint>
#include <mutex>
#include <system_error>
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

namespace {

// What the threads of makeInOrder share. slotItem[k] is one more than the item slot k holds
// once it is made (0 before any); kFailed in every slot when a thread failed.
class InOrder {
 public:
  InOrder(std::size_t count, std::size_t slots,
          const std::function<void(std::size_t, std::size_t)>& make)
      : count_(count), slots_(slots), make_(make), made_(slots) {
    for (auto& m : made_) m.store(0);
  }

  // Takes and makes the next item when there is room for it; false when there is none yet
  // (or nothing left, or a failure).
  bool makeOne() {
    std::size_t n = next_.load();
    for (;;) {
      if (failed_.load() || n >= count_ || n >= used_.load() + slots_) return false;
      if (next_.compare_exchange_weak(n, n + 1)) break;
    }
    try {
      make_(n % slots_, n);
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
    made_[n % slots_].store(n + 1);
    made_[n % slots_].notify_all();
    return true;
  }

  // A helper: makes items until there are none left, waiting for room.
  void help() {
    while (!failed_.load() && next_.load() < count_) {
      const std::size_t used = used_.load();
      if (!makeOne() && !failed_.load() && next_.load() < count_ && next_.load() >= used + slots_)
        used_.wait(used);
    }
  }

  // The using thread: waits (making items meanwhile) until item i is made.
  bool awaitItem(std::size_t i) {
    auto& slot = made_[i % slots_];
    for (std::size_t seen; (seen = slot.load()) != i + 1;) {
      if (failed_.load()) return false;
      if (!makeOne()) slot.wait(seen);
    }
    return true;
  }

  void used(std::size_t i) {
    used_.store(i + 1);
    used_.notify_all();
  }

  void fail(std::exception_ptr error) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!error_) error_ = std::move(error);
    }
    failed_.store(true);
    for (auto& m : made_) {
      m.store(kFailed);
      m.notify_all();
    }
    used_.store(SIZE_MAX / 2);
    used_.notify_all();
  }

  std::exception_ptr error() {
    const std::lock_guard<std::mutex> hold(lock_);
    return error_;
  }

 private:
  static constexpr std::size_t kFailed = SIZE_MAX;
  const std::size_t count_, slots_;
  const std::function<void(std::size_t, std::size_t)>& make_;
  std::vector<std::atomic<std::size_t>> made_;
  std::atomic<std::size_t> next_{0}, used_{0};
  std::atomic<bool> failed_{false};
  std::mutex lock_;
  std::exception_ptr error_;
};

}  // namespace

void makeInOrder(std::size_t count, unsigned workers, std::size_t slots,
                 const std::function<void(std::size_t, std::size_t)>& make,
                 const std::function<void(std::size_t, std::size_t)>& use) {
  if (count == 0) return;
  slots = std::max<std::size_t>(1, std::min(slots, count));
  InOrder shared(count, slots, make);
  const std::size_t helpers = workers > 1 && count > 1 ? std::min<std::size_t>(workers, count) - 1 : 0;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  // A thread that cannot be started leaves its share to the ones that could, and to this one.
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      threads.push_back(platform::startSignalFreeThread([&] { shared.help(); }));
    } catch (const std::system_error&) {
      break;
    }
  }
  try {
    for (std::size_t i = 0; i < count && shared.awaitItem(i); ++i) {
      use(i % slots, i);
      shared.used(i);
    }
  } catch (...) {
    shared.fail(std::current_exception());
  }
  for (auto& t : threads) t.join();
  if (const std::exception_ptr error = shared.error()) std::rethrow_exception(error);
}

}  // namespace qx::html
