#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::report {

// Turns the work file's records into the sorted table the report sections consume.
//
// The sections only ever see each distinct text once (repeats are emptied before any section
// runs), so the table is built from the distinct texts alone: memory grows with the number of
// different records, not with the millions of records a large source produces. The counts the
// progress rows show are kept as if every loaded record had been stored.
class ReferenceLoader {
 public:
  // One upper-cased record. A record equal to the one loaded just before it is skipped, and
  // so is an empty first record.
  void add(const std::string& record);
  // Records loaded so far, after the skip.
  long loadedCount() const { return loaded_; }
  // The last index the repeat removal of a full table would reach: the first index of the
  // greatest text's run, or the last index when every entry is empty.
  long lastRepeatIndex() const;
  // The distinct non-empty texts in ascending unsigned byte order; the loader is left empty.
  std::vector<std::string> takeSorted();

 private:
  void remember(const std::string& record);
  void grow();

  std::string previous_;
  long loaded_ = 0;
  // The distinct texts in order of first appearance, found again through an open-addressing
  // index: per slot the text's number + 1 (0 = free) and its hash.
  std::vector<std::string> texts_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> slotHashes_;
  std::string greatest_;
  long greatestCount_ = 0;  // loaded entries equal to greatest_; 0 while none is non-empty
};

}  // namespace qx::report
