#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::report {

// The sorted table the report sections consume. Each entry is a view into `bytes`, which
// holds every text once; an empty entry is no entry.
struct ReferenceTable {
  std::vector<std::string_view> entries;
  std::vector<std::unique_ptr<char[]>> bytes;
};

// Turns the work file's records into the sorted table the report sections consume.
//
// The sections only ever see each distinct text once (repeats are emptied before any section
// runs), so the table is built from the distinct texts alone: memory grows with the number of
// different records, not with the millions of records a large source produces. The counts the
// progress rows show are kept as if every loaded record had been stored.
class ReferenceLoader {
 public:
  ReferenceLoader();
  // One record as read back. It is upper-cased where it stands if anything in it is lower
  // case (the work file may have been written by anything). A record equal to the one loaded
  // just before it is skipped, and so is an empty first record.
  void add(std::string& record);
  // Records loaded so far, after the skip.
  long loadedCount() const { return loaded_; }
  // Once takeSorted has run: the last index the repeat removal of a full table would reach,
  // the first index of the greatest text's run, or the last index when every entry is empty.
  long lastRepeatIndex() const;
  // The distinct non-empty texts in ascending unsigned byte order; the loader is left empty.
  ReferenceTable takeSorted();

 private:
  struct Text {
    const char* data;
    std::uint32_t size;
    std::uint32_t loads;  // loaded entries equal to it
  };

  static std::string_view view(const Text& t) { return {t.data, t.size}; }
  // The text's number + 1 and its slot, or 0 and the free slot where it would go.
  struct Probe {
    std::uint32_t id;
    std::size_t slot;
  };
  Probe find(std::string_view record, std::uint32_t tag) const;
  // A record not found as it was read: upper-cased if need be, then found or stored.
  void addNew(std::string& record, std::uint32_t tag, std::size_t slot);
  void addEmpty();
  // Counts a loaded record of the text unless it repeats the one before.
  void count(std::uint32_t id);
  const char* store(std::string_view record);
  void grow();

  std::uint32_t previous_ = 0;  // the record loaded last: its text's number + 1, 0 if empty
  long loaded_ = 0;
  // The distinct texts in order of first appearance, their bytes packed into blocks (a large
  // source has hundreds of thousands of them: one allocation each would double the memory),
  // found again through an open-addressing index: per slot a 32-bit hash of the text (upper
  // half) and its number + 1 (lower half, 0 = free), so that a probe reads one word.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t room_ = 0;
  std::size_t blockSize_ = 0;
  std::vector<Text> texts_;
  std::vector<std::uint64_t> slots_;
  long greatestCount_ = 0;  // loaded entries equal to the greatest text, once sorted
};

}  // namespace qx::report
