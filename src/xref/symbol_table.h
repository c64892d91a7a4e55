#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Every record of the pass once, with the pass lines it was played on: a name is kept once
// and each occurrence costs the bytes of its distance from the one before (a byte for most),
// so that a program of millions of lines keeps its positions in a few megabytes.
namespace qx::xref {

class SymbolTable {
 public:
  struct Entry {
    std::string record;   // upper case, as the work file has it
    std::string written;  // the item's cell at its first occurrence
    std::uint32_t count = 0;
    std::uint32_t lastLine = 0;
    std::vector<std::uint8_t> lineDeltas;  // LEB128 distances, the first from line 0
  };

  void note(std::string_view record, std::string_view written, std::uint32_t passLine);

  const std::deque<Entry>& entries() const { return entries_; }
  // The pass lines of an entry, in order, one for each occurrence.
  static std::vector<std::uint32_t> lines(const Entry& e);
  // The entry of a record, or null.
  const Entry* find(std::string_view record) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::deque<Entry> entries_;  // stable: the index's keys are views into them
  std::unordered_map<std::string_view, std::uint32_t, Hash, std::equal_to<>> index_;
};

}  // namespace qx::xref
