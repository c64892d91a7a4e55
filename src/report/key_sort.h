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
  std::uint32_t index;
};

// Sorts by (high, low), both unsigned; equal keys in any order. A large table is sorted in
// up to `mostParts` parts on threads of their own, then merged (a power of two is used;
// 0 means as many as the machine has cores, up to four).
void sortKeys(std::vector<SortKey>& keys, unsigned mostParts = 0);

}  // namespace qx::report
