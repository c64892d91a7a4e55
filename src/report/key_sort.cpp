#include "report/key_sort.h"

#include <algorithm>

namespace qx::report {

void sortKeys(std::vector<SortKey>& keys) {
  // One 128-bit compare instead of two branches on the halves.
  const auto wide = [](const SortKey& k) {
    return (static_cast<unsigned __int128>(k.high) << 64) | k.low;
  };
  std::sort(keys.begin(), keys.end(),
            [&wide](const SortKey& a, const SortKey& b) { return wide(a) < wide(b); });
}

}  // namespace qx::report
