#include "report/reference_table.h"

#include <algorithm>
#include <functional>

namespace qx::report {

namespace {
constexpr std::size_t kFirstSlots = 1024;  // a power of two
}  // namespace

void ReferenceLoader::add(const std::string& record) {
  if (record == previous_) return;
  previous_ = record;
  ++loaded_;
  if (record.empty()) return;  // an empty entry is no entry
  remember(record);
  if (greatestCount_ == 0 || greatest_ < record) {
    greatest_ = record;
    greatestCount_ = 1;
  } else if (record == greatest_) {
    ++greatestCount_;
  }
}

void ReferenceLoader::remember(const std::string& record) {
  if (slots_.empty() || (texts_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t hash = std::hash<std::string_view>{}(record);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      texts_.push_back(record);
      slots_[i] = static_cast<std::uint32_t>(texts_.size());
      slotHashes_[i] = hash;
      return;
    }
    if (slotHashes_[i] == hash && texts_[slots_[i] - 1] == record) return;
  }
}

void ReferenceLoader::grow() {
  const std::size_t size = slots_.empty() ? kFirstSlots : slots_.size() * 2;
  std::vector<std::uint32_t> slots(size, 0);
  std::vector<std::uint64_t> hashes(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t j = 0; j < slots_.size(); ++j) {
    if (slots_[j] == 0) continue;
    std::size_t i = slotHashes_[j] & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slots_[j];
    hashes[i] = slotHashes_[j];
  }
  slots_.swap(slots);
  slotHashes_.swap(hashes);
}

long ReferenceLoader::lastRepeatIndex() const {
  if (greatestCount_ == 0) return loaded_;
  return loaded_ - greatestCount_ + 1;
}

namespace {

// The first 16 bytes of a text as two big-endian numbers, zero-padded: comparing keys orders
// as comparing the texts' bytes unsigned, except that equal keys need the texts themselves.
struct SortKey {
  std::uint64_t high;
  std::uint64_t low;
  std::uint32_t index;
};

std::uint64_t bigEndianAt(const std::string& text, std::size_t from) {
  std::uint64_t v = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    v = (v << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return v;
}

}  // namespace

std::vector<std::string> ReferenceLoader::takeSorted() {
  std::vector<std::string> texts = std::move(texts_);
  texts_.clear();
  std::vector<std::uint32_t>().swap(slots_);
  std::vector<std::uint64_t>().swap(slotHashes_);
  // Sorting small keys and moving each text once beats swapping the strings about.
  std::vector<SortKey> keys;
  keys.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    keys.push_back(
        {bigEndianAt(texts[i], 0), bigEndianAt(texts[i], 8), static_cast<std::uint32_t>(i)});
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return texts[a.index] < texts[b.index];
  });
  std::vector<std::string> table;
  table.reserve(texts.size());
  for (const SortKey& k : keys) table.push_back(std::move(texts[k.index]));
  return table;
}

}  // namespace qx::report
