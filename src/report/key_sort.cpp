#include "report/key_sort.h"

#include <algorithm>

#include "platform/signal_free_thread.h"

namespace qx::report {

namespace {

// Below this a thread costs more than it saves.
constexpr std::size_t kPartFrom = 8192;
// Keys looked at to choose where the parts split.
constexpr std::size_t kSampleSize = 512;

using Keys = std::vector<SortKey>::iterator;

// One 128-bit compare instead of two branches on the halves.
bool keyLess(const SortKey& a, const SortKey& b) {
  const auto wide = [](const SortKey& k) {
    return (static_cast<unsigned __int128>(k.high) << 64) | k.low;
  };
  return wide(a) < wide(b);
}

unsigned partsFor(std::size_t size, unsigned most) {
  unsigned parts = 1;
  while (parts * 2 <= most && size / (parts * 2) >= kPartFrom) parts *= 2;
  return parts;
}

}  // namespace

void sortKeys(std::vector<SortKey>& keys, unsigned mostParts) {
  const unsigned parts = partsFor(keys.size(), mostParts);
  if (parts == 1) {
    std::sort(keys.begin(), keys.end(), keyLess);
    return;
  }
  // Split in place around keys drawn from an evenly spaced sample, as quicksort's first steps
  // would: each part then holds no key greater than any in the part after it, and the parts
  // are sorted on their own, with no merge and no second buffer (the table is sorted where
  // memory is at its tightest).
  std::vector<SortKey> sample;
  const std::size_t step = keys.size() / kSampleSize;
  for (std::size_t i = 0; i < kSampleSize; ++i) sample.push_back(keys[i * step]);
  std::sort(sample.begin(), sample.end(), keyLess);
  std::vector<Keys> bounds(parts + 1);
  bounds[0] = keys.begin();
  bounds[parts] = keys.end();
  for (unsigned width = parts; width > 1; width /= 2) {
    platform::runInParallel(parts / width, [&](unsigned m) {
      const SortKey pivot = sample[kSampleSize * (m * width + width / 2) / parts];
      bounds[m * width + width / 2] =
          std::partition(bounds[m * width], bounds[(m + 1) * width],
                         [&pivot](const SortKey& k) { return keyLess(k, pivot); });
    });
  }
  platform::runInParallel(parts, [&](unsigned p) { std::sort(bounds[p], bounds[p + 1], keyLess); });
}

}  // namespace qx::report
