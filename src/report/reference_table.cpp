#include "report/reference_table.h"

#include <algorithm>
#include <cstring>

#include "report/key_sort.h"
#include "scan/basic_text.h"

namespace qx::report {

namespace {

constexpr std::size_t kFirstSlots = 1024;  // a power of two
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kOnes * 128;

std::uint64_t wordAt(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The n < 8 bytes at p in the low bytes of a word, the rest zero. The pieces read may
// overlap: an overlapping byte is the same byte either way.
std::uint64_t shortWordAt(const char* p, std::size_t n) {
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return first | (std::uint64_t{last} << (8 * (n - 4)));
  }
  if (n == 0) return 0;
  const auto at = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
  return at(0) | (at(n / 2) << (8 * (n / 2))) | (at(n - 1) << (8 * (n - 1)));
}

// The two halves of the full product folded together: every input bit reaches most output
// bits, in one multiplication.
std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// One 32-bit hash serves as the slot position and as the tag that spares most text compares.
// Records are short and there are millions of them: one of 8 to 16 bytes costs two loads (the
// first and the last eight bytes, overlapping) and one product.
[[gnu::always_inline]] inline std::uint32_t hashOf(std::string_view text) {
  constexpr std::uint64_t kSeed = 0xa0761d6478bd642full;
  constexpr std::uint64_t kMix = 0xe7037ed1a0b428dbull;
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t seed = kSeed ^ n;
  std::uint64_t first = 0, last = 0;
  if (n > 16) {
    const char* end = p + n - 16;
    for (; p < end; p += 16) seed = foldedProduct(wordAt(p) ^ kMix, wordAt(p + 8) ^ seed);
    first = wordAt(end);
    last = wordAt(end + 8);
  } else if (n >= 8) {
    first = wordAt(p);
    last = wordAt(p + n - 8);
  } else {
    first = shortWordAt(p, n);
  }
  const std::uint64_t h = foldedProduct(first ^ kMix, last ^ seed);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Whether upper-casing could change the text: a letter "a" to "z" or a code of 128 or more in
// it. A byte below 128 gets its top bit by the adding if it is "a" or above and keeps it if it
// is not above "z"; a carry out of a byte needs a code of 128 or more, marked anyway.
bool mayHaveLowerCase(std::string_view text) {
  std::uint64_t marks = 0;
  const auto mark = [&marks](std::uint64_t w) {
    marks |= w | ((w + kOnes * (128 - 'a')) & ~(w + kOnes * (127 - 'z')));
  };
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    mark(shortWordAt(p, n));
  } else {
    for (std::size_t i = 0; i + 8 < n; i += 8) mark(wordAt(p + i));
    mark(wordAt(p + n - 8));
  }
  return (marks & kHighBits) != 0;
}

bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n < 8) return shortWordAt(a, n) == shortWordAt(b, n);
  if (n <= 16) return wordAt(a) == wordAt(b) && wordAt(a + n - 8) == wordAt(b + n - 8);
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (wordAt(a + i) != wordAt(b + i)) return false;
  return wordAt(a + n - 8) == wordAt(b + n - 8);
}

// Eight bytes of a text from `from` on as a big-endian number, zero-padded.
std::uint64_t bigEndianAt(std::string_view text, std::size_t from) {
  if (from >= text.size()) return 0;
  const std::size_t left = text.size() - from;
  const std::uint64_t w =
      left >= 8 ? wordAt(text.data() + from) : shortWordAt(text.data() + from, left);
  return __builtin_bswap64(w);
}

bool sameKey(const SortKey& a, const SortKey& b) {
  return a.high == b.high && a.low == b.low;
}

}  // namespace

ReferenceLoader::ReferenceLoader() : slots_(kFirstSlots, 0) {}

// The hot path calls nothing but at its ends, so that it needs no registers saved.
void ReferenceLoader::add(std::string& record) {
  if (record.empty()) return addEmpty();
  // One hash finds the text, and its number tells a repeat of the record before.
  const std::uint32_t tag = hashOf(record);
  const Probe probe = find(record, tag);
  if (probe.id == 0) return addNew(record, tag, probe.slot);
  count(probe.id);
}

void ReferenceLoader::addEmpty() {  // an empty entry is no entry
  if (previous_ != 0) ++loaded_;
  previous_ = 0;
}

inline void ReferenceLoader::count(std::uint32_t id) {
  if (id == previous_) return;
  previous_ = id;
  ++loaded_;
  ++texts_[id - 1].loads;
}

// Most records repeat a text already seen: that path only hashes, probes and compares. A
// record equal to a stored text needs no upper-casing, as the stored text had its own.
inline ReferenceLoader::Probe ReferenceLoader::find(std::string_view record,
                                                    std::uint32_t tag) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const std::uint64_t entry = slots_[i];
    if (entry == 0) return {0, i};
    if ((entry >> 32) != tag) continue;
    const auto id = static_cast<std::uint32_t>(entry);
    const Text& text = texts_[id - 1];
    if (text.size == record.size() && sameBytes(text.data, record.data(), record.size()))
      return {id, i};
  }
}

void ReferenceLoader::addNew(std::string& record, std::uint32_t tag, std::size_t slot) {
  if (mayHaveLowerCase(record)) {
    scan::upperCaseIn(record);
    tag = hashOf(record);
    const Probe again = find(record, tag);
    if (again.id != 0) return count(again.id);
    slot = again.slot;
  }
  texts_.push_back({store(record), static_cast<std::uint32_t>(record.size()), 0});
  const auto id = static_cast<std::uint32_t>(texts_.size());
  slots_[slot] = (std::uint64_t{tag} << 32) | id;
  // At most half full, so that a probe ends soon and always at a free slot.
  if (texts_.size() * 2 > slots_.size()) grow();
  count(id);
}

const char* ReferenceLoader::store(std::string_view record) {
  if (room_ < record.size()) {
    blockSize_ = std::clamp(blockSize_ * 2, kFirstBlock, kLargestBlock);
    const std::size_t size = std::max(blockSize_, record.size());
    blocks_.emplace_back(new char[size]);
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* at = free_;
  std::memcpy(at, record.data(), record.size());
  free_ += record.size();
  room_ -= record.size();
  return at;
}

void ReferenceLoader::grow() {
  const std::size_t size = slots_.size() * 2;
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

ReferenceTable ReferenceLoader::takeSorted() {
  std::vector<std::uint64_t>(kFirstSlots, 0).swap(slots_);
  // Sorting small keys and breaking their rare ties by the texts beats comparing texts.
  std::vector<SortKey> keys;
  keys.reserve(texts_.size());
  for (std::uint32_t i = 0; i < texts_.size(); ++i) {
    const std::string_view text = view(texts_[i]);
    keys.push_back({bigEndianAt(text, 0), bigEndianAt(text, 8), i});
  }
  sortKeys(keys);
  for (auto run = keys.begin(); run != keys.end();) {
    auto end = run + 1;
    while (end != keys.end() && sameKey(*run, *end)) ++end;
    if (end - run > 1)
      std::sort(run, end, [this](const SortKey& a, const SortKey& b) {
        return view(texts_[a.index]) < view(texts_[b.index]);
      });
    run = end;
  }

  greatestCount_ = keys.empty() ? 0 : texts_[keys.back().index].loads;

  ReferenceTable table;
  table.entries.reserve(keys.size());
  for (const SortKey& k : keys) table.entries.push_back(view(texts_[k.index]));
  table.bytes = std::move(blocks_);
  blocks_.clear();
  std::vector<Text>().swap(texts_);
  free_ = nullptr;
  room_ = blockSize_ = 0;
  previous_ = 0;  // it named a text that is gone; the counts stay
  return table;
}

}  // namespace qx::report
