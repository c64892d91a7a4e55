#include "report/reference_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/memory_figures.h"
#include "platform/signal_free_thread.h"
#include "report/key_sort.h"
#include "text/basic_text.h"

namespace qx::report {

namespace {

constexpr std::size_t kFirstSlots = 1024;  // a power of two
// Below this many texts the table is made on one thread: more cost more than they save.
constexpr std::size_t kPartsFrom = std::size_t{1} << 15;

// Where the `count` parts of `size` things begin, and the end.
std::vector<std::size_t> partBounds(std::size_t size, unsigned count) {
  std::vector<std::size_t> bounds;
  for (unsigned p = 0; p <= count; ++p) bounds.push_back(size * p / count);
  return bounds;
}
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

constexpr std::uint64_t kSeed = 0xa0761d6478bd642full;
constexpr std::uint64_t kMix = 0xe7037ed1a0b428dbull;

std::uint32_t halvesFolded(std::uint64_t h) {
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// A text of up to 16 bytes hashes from its two words alone, and a longer one keeps its full
// hash in a word, so the index grows without reading the texts' blocks.
std::uint32_t shortHash(std::uint64_t first, std::uint64_t last, std::size_t n) {
  return halvesFolded(foldedProduct(first ^ kMix, last ^ (kSeed ^ n)));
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

// The sort key of a text: its first 16 bytes as two big-endian numbers, zero-padded. A text of
// up to 16 bytes has them in its slot's words.
SortKey sortKeyOf(const char* data, std::uint32_t size, std::uint64_t first, std::uint64_t last,
                  std::uint32_t index) {
  if (size > 16)
    return {__builtin_bswap64(wordAt(data)), __builtin_bswap64(wordAt(data + 8)), index};
  // The last word holds bytes size - 8 to size; bytes 8 on are its top ones.
  const std::uint64_t rest = size > 8 ? last >> (8 * (16 - size)) : 0;
  return {__builtin_bswap64(first), __builtin_bswap64(rest), index};
}

unsigned __int128 wideKey(const SortKey& k) {
  return (static_cast<unsigned __int128>(k.high) << 64) | k.low;
}

bool sameKey(const SortKey& a, const SortKey& b) {
  return a.high == b.high && a.low == b.low;
}

}  // namespace

// One 32-bit hash serves as the slot position. Records are short and there are millions of
// them: one of 8 to 16 bytes costs two loads (the first and the last eight bytes,
// overlapping) and one product, and the two words it loads are what the slot compares.
[[gnu::always_inline]] inline ReferenceLoader::Key ReferenceLoader::keyOf(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  const auto size = static_cast<std::uint32_t>(n);
  if (n > 16) {
    std::uint64_t seed = kSeed ^ n;
    const char* end = p + n - 16;
    for (; p < end; p += 16) seed = foldedProduct(wordAt(p) ^ kMix, wordAt(p + 8) ^ seed);
    const std::uint64_t h = foldedProduct(wordAt(end) ^ kMix, wordAt(end + 8) ^ seed);
    return {h, wordAt(end + 8), size, halvesFolded(h)};
  }
  if (n >= 8) {
    const std::uint64_t first = wordAt(p), last = wordAt(p + n - 8);
    return {first, last, size, shortHash(first, last, n)};
  }
  const std::uint64_t first = shortWordAt(p, n);
  return {first, 0, size, shortHash(first, 0, n)};
}

ReferenceLoader::Slots::Slots(std::size_t count) : count_(count) {
  // A free slot is all zero bytes (size 0, no data): what calloc gives, without writing them.
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
  block_.reset(std::calloc(count * sizeof(Slot) + alignof(Slot), 1));
  if (!block_) throw std::bad_alloc();
  void* at = block_.get();
  std::size_t room = count * sizeof(Slot) + alignof(Slot);
  slots_ = static_cast<Slot*>(std::align(alignof(Slot), count * sizeof(Slot), at, room));
}

void ReferenceLoader::Slots::Free::operator()(void* block) const {
  std::free(block);
}

ReferenceLoader::ReferenceLoader() : slots_(kFirstSlots) {}

inline ReferenceLoader::Key ReferenceLoader::prepare(std::string_view record) const {
  const Key key = keyOf(record);
  __builtin_prefetch(&slots_[key.hash & (slots_.size() - 1)]);
  return key;
}

inline void ReferenceLoader::add(const char* data, const Key& key) {
  if (key.size == 0) return addEmpty();
  Slot& slot = find(data, key);
  if (slot.size == 0) return addNew(data, key, &slot);
  count(slot);
}

void ReferenceLoader::addEmpty() {  // an empty entry is no entry
  if (previous_ != nullptr) ++loaded_;
  previous_ = nullptr;
}

inline void ReferenceLoader::count(Slot& slot) {
  if (slot.data == previous_) return;
  previous_ = slot.data;
  ++loaded_;
  ++slot.loads;
}

// Most records repeat a text already seen: that path only hashes, probes and compares, inside
// the slot for a text of up to 16 bytes. A record equal to a stored text needs no
// upper-casing, as the stored text had its own. A free slot never matches: a record is never
// empty here.
inline ReferenceLoader::Slot& ReferenceLoader::find(const char* data, const Key& key) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (((slot.first ^ key.first) | (slot.last ^ key.last) | (slot.size ^ key.size)) == 0) {
      // The words hold a longer text's hash and its last 8 bytes.
      if (key.size <= 16 || sameBytes(slot.data, data, key.size - 8)) return slot;
    } else if (slot.size == 0) {
      return slot;
    }
  }
}

void ReferenceLoader::add(std::string_view record) {
  add(record.data(), prepare(record));
}

void ReferenceLoader::hold(std::string_view record) {
  const Key key = prepare(record);
  heldKeys_[held_] = key;
  if (key.size > 16) {
    heldAt_[held_] = static_cast<std::uint32_t>(heldBytes_.size());
    heldBytes_.append(record);
  }
  ++held_;
}

long ReferenceLoader::addHeld() {
  long before = loaded_;
  const std::size_t n = held_;
  held_ = 0;
  for (std::size_t i = 0; i < n; ++i) {
    before = loaded_;
    const Key& key = heldKeys_[i];
    add(key.size > 16 ? heldBytes_.data() + heldAt_[i] : nullptr, key);
  }
  heldBytes_.clear();
  return before;
}

void ReferenceLoader::addNew(const char* data, Key key, Slot* slot) {
  // A text of up to 16 bytes is all in its key's words.
  char shortText[16];
  if (key.size <= 16) {
    std::memcpy(shortText, &key.first, 8);
    if (key.size > 8) std::memcpy(shortText + key.size - 8, &key.last, 8);
    data = shortText;
  }
  std::string_view record(data, key.size);
  if (mayHaveLowerCase(record)) {
    upperCased_.assign(record);
    text::upperCaseIn(upperCased_);
    record = upperCased_;
    key = keyOf(record);
    slot = &find(record.data(), key);
    if (slot->size != 0) return count(*slot);
  }
  *slot = {key.first, key.last, store(record), key.size, 0};
  count(*slot);
  // At most three quarters full, so that a probe ends soon and always at a free slot.
  if (++used_ * 4 > slots_.size() * 3) grow();
}

const char* ReferenceLoader::store(std::string_view record) {
  if (room_ < record.size()) {
    blockSize_ = std::clamp(blockSize_ * 2, kFirstBlock, kLargestBlock);
    const std::size_t size = std::max(blockSize_, record.size());
    blocks_.emplace_back(new char[size]);
    blockBytes_ += size;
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
  const std::size_t old = slots_.size();
  const std::size_t size = old * 2;
  Slots slots(size);
  const std::size_t mask = size - 1;
  // A slot moves to about where it was or as far again. The new index is made ready for
  // writing in those two fronts just ahead of the moves (a page read first would be the
  // shared zero page, and its first write a flush on every processor), and the old one is
  // given back behind them: the two are never both whole.
  constexpr std::size_t kChunk = 32768;  // slots: a megabyte
  for (std::size_t from = 0; from < old; from += kChunk) {
    const std::size_t to = std::min(old, from + kChunk);
    const std::size_t ahead = std::min(old, to + kChunk) - from;
    platform::prepareForWriting(&slots[from], ahead * sizeof(Slot));
    platform::prepareForWriting(&slots[from + old], ahead * sizeof(Slot));
    for (std::size_t at = from; at < to; ++at) {
      const Slot& slot = slots_[at];
      if (slot.size == 0) continue;
      const std::uint32_t hash =
          slot.size <= 16 ? shortHash(slot.first, slot.last, slot.size) : halvesFolded(slot.first);
      std::size_t i = hash & mask;
      while (slots[i].size != 0) i = (i + 1) & mask;
      slots[i] = slot;
    }
    platform::giveBackMemory(&slots_[from], (to - from) * sizeof(Slot));
  }
  slots_ = std::move(slots);
}

bool ReferenceLoader::fitsWithin(std::size_t maxSlots, std::size_t maxBytes, std::size_t records,
                                 std::size_t bytes) const {
  // Every held record, and the new ones, may be a new text; a new block may be needed. The
  // index grows only while it is more than three quarters full.
  const std::size_t texts = held_ + records;
  if ((used_ + texts) * 4 > std::max(maxSlots, slots_.size()) * 3) return false;
  return blockBytes_ + heldBytes_.size() + texts * 16 + bytes + kLargestBlock <= maxBytes;
}

long ReferenceLoader::lastRepeatIndex() const {
  if (greatestCount_ == 0) return loaded_;
  return loaded_ - greatestCount_ + 1;
}

ReferenceTable ReferenceLoader::takeSorted(unsigned mostParts) {
  // The taken slots are moved to the front of the index, in place, and the rest of it is given
  // back: the slots then stand for the texts, and the index, up to four times larger than
  // its texts (the peak of a large source), is never whole beside anything made from it.
  // The greatest text's count is all the counts are needed for: it is kept on the way, told
  // by the texts' first 16 bytes (a short text's are in its slot; only a tie needs the texts
  // compared).
  struct Greatest {
    std::string_view text;
    unsigned __int128 key = 0;
    long count = 0;
    bool found = false;
    void offer(std::string_view t, unsigned __int128 k, long c) {
      if (!found || k > key || (k == key && text < t)) *this = {t, k, c, true};
    }
  };
  // On a large index each part is packed at its own start, on a thread of its own, and the
  // parts are then moved together.
  const unsigned parts = slots_.size() >= 2 * kPartsFrom ? std::max(1u, mostParts) : 1;
  const std::vector<std::size_t> slotBounds = partBounds(slots_.size(), parts);
  std::vector<std::size_t> kept(parts);
  std::vector<Greatest> greatest(parts);
  platform::runInParallel(parts, [&](unsigned p) {
    std::size_t n = slotBounds[p];
    for (std::size_t i = slotBounds[p]; i < slotBounds[p + 1]; ++i) {
      const Slot slot = slots_[i];
      if (slot.size == 0) continue;
      greatest[p].offer(view(slot),
                        wideKey(sortKeyOf(slot.data, slot.size, slot.first, slot.last, 0)),
                        slot.loads);
      slots_[n++] = slot;
    }
    kept[p] = n - slotBounds[p];
  });
  std::size_t count = kept[0];
  for (unsigned p = 1; p < parts; ++p) {
    std::memmove(&slots_[count], &slots_[slotBounds[p]], kept[p] * sizeof(Slot));
    count += kept[p];
  }
  Greatest overall;
  for (const Greatest& g : greatest)
    if (g.found) overall.offer(g.text, g.key, g.count);
  greatestCount_ = overall.count;
  if (count < slots_.size())
    platform::giveBackMemory(&slots_[count], (slots_.size() - count) * sizeof(Slot));
  const Slots texts = std::exchange(slots_, Slots(kFirstSlots));
  used_ = 0;

  // The passes over the texts wait on memory, not on arithmetic: on a large table each runs
  // in parts on threads of their own.
  const unsigned textParts = count >= kPartsFrom ? std::max(1u, mostParts) : 1;
  const std::vector<std::size_t> textBounds = partBounds(count, textParts);
  // Sorting small keys and breaking their rare ties by the texts beats comparing texts.
  std::vector<SortKey> keys(count);
  platform::runInParallel(textParts, [&](unsigned p) {
    for (std::size_t i = textBounds[p]; i < textBounds[p + 1]; ++i) {
      const Slot& slot = texts[i];
      keys[i] =
          sortKeyOf(slot.data, slot.size, slot.first, slot.last, static_cast<std::uint32_t>(i));
    }
  });
  sortKeys(keys, mostParts);
  // Ties are broken by the texts, run by run; the parts begin where a run begins.
  std::vector<std::size_t> runBounds = textBounds;
  for (unsigned p = 1; p < textParts; ++p) {
    std::size_t& at = runBounds[p];
    at = std::max(at, runBounds[p - 1]);
    while (at != 0 && at < keys.size() && sameKey(keys[at - 1], keys[at])) ++at;
  }
  platform::runInParallel(textParts, [&](unsigned p) {
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(runBounds[p + 1]);
    for (auto run = keys.begin() + static_cast<std::ptrdiff_t>(runBounds[p]); run != last;) {
      auto end = run + 1;
      while (end != last && sameKey(*run, *end)) ++end;
      if (end - run > 1)
        std::sort(run, end, [&texts](const SortKey& a, const SortKey& b) {
          return view(texts[a.index]) < view(texts[b.index]);
        });
      run = end;
    }
  });

  // The table grows as the keys are given back behind it: the two are never whole together.
  ReferenceTable table;
  table.entries.reserve(count);
  constexpr std::size_t kGiveBackKeys = std::size_t{1} << 16;
  for (std::size_t i = 0; i < count; ++i) {
    table.entries.push_back(view(texts[keys[i].index]));
    if ((i + 1) % kGiveBackKeys == 0)
      platform::giveBackMemory(&keys[i + 1 - kGiveBackKeys], kGiveBackKeys * sizeof(SortKey));
  }
  table.bytes = std::move(blocks_);
  blocks_.clear();
  free_ = nullptr;
  room_ = blockSize_ = blockBytes_ = 0;
  previous_ = nullptr;  // it named a text that is gone; the counts stay
  return table;
}

// The key tells a text of up to 16 bytes exactly and a longer one by its hash and last bytes;
// the count of records is in the chain of products.
void RecordDigest::add(std::string_view record) {
  const ReferenceLoader::Key key = ReferenceLoader::keyOf(record);
  value_ = foldedProduct(value_ ^ key.first ^ kMix, key.last ^ (kSeed + key.size)) + key.first;
}

}  // namespace qx::report
