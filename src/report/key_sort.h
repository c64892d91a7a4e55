#pragma once

#include <cstdint>
#include <vector>

namespace qx::report {

// A text's first 16 bytes as two big-endian numbers, zero-padded, and the text's number:
// comparing keys orders as comparing the texts' bytes unsigned, except that equal keys need
// the texts themselves.
struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint64_t index;  // whatever the caller needs to find the text again
};

// Sorts by (high, low), both unsigned; equal keys in any order. A large table is split into
// up to `mostParts` parts sorted on threads of their own (a power of two is used; 0 is 1).
void sortKeys(std::vector<SortKey>& keys, unsigned mostParts = 1);

}  // namespace qx::report
