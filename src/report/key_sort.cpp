#include "report/key_sort.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/signal_free_thread.h"

namespace qx::report {

namespace {

// Below this a thread costs more than it saves.
constexpr std::size_t kPartFrom = 8192;
constexpr unsigned kDefaultMostParts = 4;

using Keys = std::vector<SortKey>::iterator;

// One 128-bit compare instead of two branches on the halves.
bool keyLess(const SortKey& a, const SortKey& b) {
  const auto wide = [](const SortKey& k) {
    return (static_cast<unsigned __int128>(k.high) << 64) | k.low;
  };
  return wide(a) < wide(b);
}

unsigned partsFor(std::size_t size, unsigned most) {
  if (most == 0)
    most = std::min(kDefaultMostParts, std::max(1u, std::thread::hardware_concurrency()));
  unsigned parts = 1;
  while (parts * 2 <= most && size / (parts * 2) >= kPartFrom) parts *= 2;
  return parts;
}

// Runs job(i) for every i below count, the first on this thread and the others on threads of
// their own; a thread that cannot be started leaves its job to this one.
template <class Job>
void runJobs(unsigned count, const Job& job) {
  std::vector<std::thread> threads;
  std::vector<unsigned> leftOver;
  for (unsigned i = 1; i < count; ++i) {
    try {
      threads.push_back(platform::startSignalFreeThread([&job, i] { job(i); }));
    } catch (const std::system_error&) {
      leftOver.push_back(i);
    }
  }
  job(0);
  for (unsigned i : leftOver) job(i);
  for (std::thread& t : threads) t.join();
}

}  // namespace

void sortKeys(std::vector<SortKey>& keys, unsigned mostParts) {
  const unsigned parts = partsFor(keys.size(), mostParts);
  if (parts == 1) {
    std::sort(keys.begin(), keys.end(), keyLess);
    return;
  }
  std::vector<std::size_t> bounds;
  for (unsigned p = 0; p <= parts; ++p) bounds.push_back(keys.size() * p / parts);
  runJobs(parts, [&](unsigned p) {
    std::sort(keys.begin() + bounds[p], keys.begin() + bounds[p + 1], keyLess);
  });
  // Pairs of sorted runs are merged into the other buffer until one run is left.
  std::vector<SortKey> other(keys.size());
  std::vector<SortKey>* from = &keys;
  std::vector<SortKey>* to = &other;
  for (unsigned width = 1; width < parts; width *= 2) {
    runJobs(parts / (width * 2), [&](unsigned m) {
      const std::size_t first = bounds[2 * m * width], middle = bounds[(2 * m + 1) * width],
                        last = bounds[(2 * m + 2) * width];
      std::merge(from->begin() + first, from->begin() + middle, from->begin() + middle,
                 from->begin() + last, to->begin() + first, keyLess);
    });
    std::swap(from, to);
  }
  if (from != &keys) keys.swap(other);
}

}  // namespace qx::report
