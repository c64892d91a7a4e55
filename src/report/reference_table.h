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
  // Where a distinct text lies in the byte blocks.
  struct TextRef {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t size;
  };

  std::string_view textAt(const TextRef& ref) const {
    return std::string_view(blocks_[ref.block]).substr(ref.offset, ref.size);
  }
  // The text's number + 1, stored first if it is new.
  std::uint32_t remember(const std::string& record);
  void store(const std::string& record);
  void grow();

  std::uint32_t previous_ = 0;  // the record loaded last: its text's number + 1, 0 if empty
  long loaded_ = 0;
  // The distinct texts in order of first appearance, their bytes packed into blocks (a large
  // source has hundreds of thousands of them: one allocation each would double the memory),
  // found again through an open-addressing index: per slot a 32-bit hash of the text (upper
  // half) and its number + 1 (lower half, 0 = free), so that a probe reads one word.
  std::vector<std::string> blocks_;
  std::vector<TextRef> texts_;
  std::vector<std::uint64_t> slots_;
  std::uint32_t greatest_ = 0;  // the greatest text so far: its number + 1, 0 while none
  long greatestCount_ = 0;      // loaded entries equal to it
};

}  // namespace qx::report
