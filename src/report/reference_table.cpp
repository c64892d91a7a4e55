#include "report/reference_table.h"

#include <algorithm>
#include <cstring>

namespace qx::report {

namespace {

constexpr std::size_t kFirstSlots = 1024;  // a power of two
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;

// One 32-bit hash serves as the slot position and as the tag that spares most text compares.
// Eight bytes a step, inline: records are short and there are millions of them.
std::uint64_t hash32(std::string_view text) {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdull;
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  }
  if (i < text.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, text.size() - i);
    h = (h ^ w) * kMul;
  }
  h = (h ^ (h >> 29)) * 0xc4ceb9fe1a85ec53ull;
  return (h ^ (h >> 32)) & 0xffffffffu;
}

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

// Puts table[order[i]] at position i for every i, in place; `order` is used up.
void permute(std::vector<std::string>& table, std::vector<std::uint32_t>& order) {
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    std::string held = std::move(table[i]);
    std::uint32_t j = i;
    for (;;) {
      const std::uint32_t k = order[j];
      order[j] = j;
      if (k == i) {
        table[j] = std::move(held);
        break;
      }
      table[j] = std::move(table[k]);
      j = k;
    }
  }
}

}  // namespace

void ReferenceLoader::add(const std::string& record) {
  if (record.empty()) {  // an empty entry is no entry
    if (previous_ != 0) ++loaded_;
    previous_ = 0;
    return;
  }
  // One hash finds the text, and its number tells a repeat of the record before.
  const std::uint32_t id = remember(record);
  if (id == previous_) return;
  previous_ = id;
  ++loaded_;
  if (id == greatest_) ++greatestCount_;
}

std::uint32_t ReferenceLoader::remember(const std::string& record) {
  if (slots_.empty() || (texts_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t tag = hash32(record);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) {
      store(record);
      const auto id = static_cast<std::uint32_t>(texts_.size());
      slots_[i] = (tag << 32) | id;
      // Only a new text can be a new greatest one.
      if (greatest_ == 0 || textAt(texts_[greatest_ - 1]) < std::string_view(record)) {
        greatest_ = id;
        greatestCount_ = 0;
      }
      return id;
    }
    const auto id = static_cast<std::uint32_t>(slot & 0xffffffffu);
    if ((slot >> 32) == tag && textAt(texts_[id - 1]) == record) return id;
  }
}

void ReferenceLoader::store(const std::string& record) {
  if (blocks_.empty() || blocks_.back().size() + record.size() > blocks_.back().capacity()) {
    const std::size_t last = blocks_.empty() ? 0 : blocks_.back().capacity();
    const std::size_t size = std::clamp(last * 2, kFirstBlock, kLargestBlock);
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(size, record.size()));
  }
  std::string& block = blocks_.back();
  texts_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(block.size()),
                    static_cast<std::uint32_t>(record.size())});
  block.append(record);
}

void ReferenceLoader::grow() {
  const std::size_t size = slots_.empty() ? kFirstSlots : slots_.size() * 2;
  std::vector<std::uint64_t> slots(size, 0);
  const std::size_t mask = size - 1;
  for (std::uint64_t slot : slots_) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 32) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

long ReferenceLoader::lastRepeatIndex() const {
  if (greatestCount_ == 0) return loaded_;
  return loaded_ - greatestCount_ + 1;
}

std::vector<std::string> ReferenceLoader::takeSorted() {
  std::vector<std::uint64_t>().swap(slots_);
  // The texts as strings, in order of first appearance; a block goes once it is copied.
  std::vector<std::string> table;
  table.reserve(texts_.size());
  for (const TextRef& ref : texts_) {
    if (ref.block > 0 && !blocks_[ref.block - 1].empty())
      std::string().swap(blocks_[ref.block - 1]);
    table.emplace_back(textAt(ref));
  }
  std::vector<TextRef>().swap(texts_);
  previous_ = greatest_ = 0;  // they named texts that are gone; the counts stay
  std::vector<std::string>().swap(blocks_);

  // Sorting small keys and moving each text once beats swapping the strings about.
  std::vector<SortKey> keys;
  keys.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i)
    keys.push_back(
        {bigEndianAt(table[i], 0), bigEndianAt(table[i], 8), static_cast<std::uint32_t>(i)});
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return table[a.index] < table[b.index];
  });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const SortKey& k : keys) order.push_back(k.index);
  std::vector<SortKey>().swap(keys);
  permute(table, order);
  return table;
}

}  // namespace qx::report
