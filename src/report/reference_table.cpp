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

// A text of up to 16 bytes hashes from its two words alone.
std::uint64_t shortHash(std::uint64_t first, std::uint64_t last, std::size_t n) {
  return foldedProduct(first ^ kMix, last ^ (kSeed ^ n));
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

// The sort key of a text: its first 16 bytes as two big-endian numbers, zero-padded.
SortKey sortKeyOf(const char* data, std::size_t size, std::uint64_t index) {
  if (size >= 16)
    return {__builtin_bswap64(wordAt(data)), __builtin_bswap64(wordAt(data + 8)), index};
  char padded[16] = {};
  std::memcpy(padded, data, size);
  return {__builtin_bswap64(wordAt(padded)), __builtin_bswap64(wordAt(padded + 8)), index};
}

// A size as stored before its text: 7 bits a byte, low bits first, the high bit set on all
// but the last.
std::size_t sizeBytes(std::size_t size) {
  std::size_t n = 1;
  while (size >= 128) {
    size >>= 7;
    ++n;
  }
  return n;
}

char* putSize(char* at, std::size_t size) {
  while (size >= 128) {
    *at++ = static_cast<char>(0x80 | (size & 0x7f));
    size >>= 7;
  }
  *at++ = static_cast<char>(size);
  return at;
}

const char* getSize(const char* at, std::size_t& size) {
  std::size_t n = static_cast<unsigned char>(*at++);
  if (n < 128) {
    size = n;
    return at;
  }
  n &= 0x7f;
  for (unsigned shift = 7;; shift += 7) {
    const std::size_t b = static_cast<unsigned char>(*at++);
    n |= (b & 0x7f) << shift;
    if (b < 128) break;
  }
  size = n;
  return at;
}

// Beginnings most records of a large source share, each stored as one byte: a line number's
// record is half its beginning. None begins another.
constexpr std::string_view kBeginnings[] = {
    "LINE# ( ", "(GOSUB ", "(GOTO ",   "(RETURN ", "(RESUME ", "CALL ",    "SHARED ",
    "LOCAL ",   "STATIC ", "FUNCTION ", "SUB ",     "LABEL (", "DEF FN", "$INCLUDE "};

// The same, each in 16 bytes, zero-padded: a text is put together from whole words.
struct PaddedBeginnings {
  char bytes[std::size(kBeginnings)][16] = {};
  constexpr PaddedBeginnings() {
    for (std::size_t c = 0; c < std::size(kBeginnings); ++c)
      for (std::size_t i = 0; i < kBeginnings[c].size(); ++i) bytes[c][i] = kBeginnings[c][i];
  }
};
constexpr PaddedBeginnings kPadded;

// A short text put together at `out`, which has room for 16 bytes more than the text: the
// beginning is copied as its whole padded word.
constexpr std::size_t kShortWhole = 240;
std::string_view shortWhole(const StoredText& t, char* out) {
  std::memcpy(out, t.beginning.data(), 16);
  std::memcpy(out + t.beginning.size(), t.rest.data(), t.rest.size());
  return {out, t.size()};
}

// The beginning's number, or -1.
int beginningOf(std::string_view text) {
  for (std::size_t c = 0; c < std::size(kBeginnings); ++c)
    if (text.starts_with(kBeginnings[c])) return static_cast<int>(c);
  return -1;
}

// A text is stored after a number: the bytes stored times two, plus one when the first of
// them is a beginning's number.
StoredText storedAt(const char* at) {
  std::size_t h = 0;
  const char* p = getSize(at, h);
  const std::size_t n = h >> 1;
  if ((h & 1) == 0) return {{}, {p, n}};
  const auto code = static_cast<unsigned char>(*p);
  return {{kPadded.bytes[code], kBeginnings[code].size()}, {p + 1, n - 1}};
}

const char* endOf(const StoredText& t) {
  return t.rest.data() + t.rest.size();
}

// The order of the texts' bytes, unsigned, as that of the whole texts.
int compareStored(const StoredText& a, const StoredText& b) {
  // Nearly always both have the same beginning, or none.
  if (a.beginning.data() == b.beginning.data()) return a.rest.compare(b.rest);
  const std::string_view as[] = {a.beginning, a.rest};
  const std::string_view bs[] = {b.beginning, b.rest};
  std::size_t i = 0, j = 0, ai = 0, bj = 0;
  for (;;) {
    while (i < 2 && ai == as[i].size()) ++i, ai = 0;
    while (j < 2 && bj == bs[j].size()) ++j, bj = 0;
    if (i == 2 || j == 2) return (i == 2 ? 0 : 1) - (j == 2 ? 0 : 1);
    const std::size_t m = std::min(as[i].size() - ai, bs[j].size() - bj);
    if (const int c = std::memcmp(as[i].data() + ai, bs[j].data() + bj, m); c != 0) return c;
    ai += m;
    bj += m;
  }
}

// The text's first 16 bytes, zero-padded, as a sort key takes them.
inline SortKey sortKeyOf(const StoredText& t, std::uint64_t index) {
  if (t.beginning.empty()) return sortKeyOf(t.rest.data(), t.rest.size(), index);
  char first[32];
  std::memcpy(first, t.beginning.data(), 16);
  const std::size_t b = t.beginning.size();
  if (t.rest.size() >= 16) {
    std::memcpy(first + b, t.rest.data(), 16);
  } else {
    std::memset(first + b, 0, 16);
    std::memcpy(first + b, t.rest.data(), t.rest.size());
  }
  return sortKeyOf(first, 16, index);
}

// A table entry's index in its sort key: its set, its Ref, and its size where that fits.
constexpr unsigned kSetShift = 62;
constexpr unsigned kSizeBits = kSetShift - 40;
constexpr std::uint64_t kSizeUnknown = (std::uint64_t{1} << kSizeBits) - 1;
// A table entry: a set's number above a Ref (38 bits of it: a quarter of a terabyte of texts
// in a set) above the text's size where it fits; it knows of the loader's layout a block's
// span.
constexpr unsigned kEntrySizeBits = 8;
constexpr std::uint64_t kEntrySizeUnknown = (std::uint64_t{1} << kEntrySizeBits) - 1;
constexpr unsigned kEntrySetShift = 38 + kEntrySizeBits;
constexpr std::uint64_t kEntryRefMask = (std::uint64_t{1} << 38) - 1;
constexpr std::size_t kBlockSpanBytes = std::size_t{1} << 20;

bool keyLess(const SortKey& a, const SortKey& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool sameKey(const SortKey& a, const SortKey& b) {
  return a.high == b.high && a.low == b.low;
}

}  // namespace

// One 64-bit hash gives the slot position (its low bits) and the slot's tag (its high ones).
// Records are short and there are millions of them: one of 8 to 16 bytes costs two loads (the
// first and the last eight bytes, overlapping) and one product, and the two words it loads are
// what a stored text is compared with.
[[gnu::always_inline]] inline ReferenceLoader::Key ReferenceLoader::keyOf(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  const auto size = static_cast<std::uint32_t>(n);
  if (n > 16) {
    std::uint64_t seed = kSeed ^ n;
    const char* end = p + n - 16;
    for (; p < end; p += 16) seed = foldedProduct(wordAt(p) ^ kMix, wordAt(p + 8) ^ seed);
    const std::uint64_t h = foldedProduct(wordAt(end) ^ kMix, wordAt(end + 8) ^ seed);
    return {h, wordAt(end + 8), h, size};
  }
  if (n >= 8) {
    const std::uint64_t first = wordAt(p), last = wordAt(p + n - 8);
    return {first, last, shortHash(first, last, n), size};
  }
  const std::uint64_t first = shortWordAt(p, n);
  return {first, 0, shortHash(first, 0, n), size};
}

ReferenceLoader::Slots::Slots(std::size_t count) : count_(count) {
  // A free slot is all zero bytes: what calloc gives, without writing them.
  block_.reset(std::calloc(count, kSlotBytes));
  if (!block_) throw std::bad_alloc();
  slots_ = static_cast<unsigned char*>(block_.get());
}

void ReferenceLoader::Slots::Free::operator()(void* block) const {
  std::free(block);
}

ReferenceLoader::TextSet::TextSet() : slots(kFirstSlots) {}

ReferenceLoader::ReferenceLoader(unsigned parts) {
  unsigned n = 1;
  while (n * 2 <= std::min(parts, kMostParts)) n *= 2;
  sets_.resize(n);
}

inline StoredText ReferenceLoader::TextSet::text(Ref ref) const {
  const std::uint64_t at = ref - 1;
  return storedAt(blocks[at >> kBlockBits].get() + (at & (kBlockSpan - 1)));
}

inline void ReferenceLoader::TextSet::prefetch(const Key& key) const {
  __builtin_prefetch(slots.at(slots.home(key.hash)));
}

// Whether the stored text is the record's. A text of up to 16 bytes is compared by the words
// of its key; a longer one by its last 8 bytes first.
inline bool ReferenceLoader::TextSet::holds(Ref ref, const char* data, const Key& key) const {
  const StoredText t = text(ref);
  if (t.size() != key.size) return false;
  if (!t.beginning.empty()) {
    const std::size_t n = key.size;
    if (n <= 16) {
      char whole[32];
      const char* w = shortWhole(t, whole).data();
      if (n < 8) return shortWordAt(w, n) == key.first;
      return wordAt(w) == key.first && wordAt(w + n - 8) == key.last;
    }
    const std::size_t b = t.beginning.size();
    const std::string_view r = t.rest;
    if (r.size() >= 8 && wordAt(r.data() + r.size() - 8) != key.last) return false;
    return std::memcmp(data, t.beginning.data(), b) == 0 &&
           std::memcmp(data + b, r.data(), r.size()) == 0;
  }
  const char* p = t.rest.data();
  const std::size_t n = t.rest.size();
  if (n < 8) return shortWordAt(p, n) == key.first;
  if (n <= 16) return wordAt(p) == key.first && wordAt(p + n - 8) == key.last;
  return wordAt(p + n - 8) == key.last && sameBytes(p, data, n - 8);
}

// Most records repeat a text already seen: that path hashes, probes and compares with the one
// text whose tag agrees. A free slot never matches: a record is never empty here.
inline std::size_t ReferenceLoader::TextSet::find(const char* data, const Key& key) const {
  const std::uint64_t tag = tagOf(key);
  for (std::size_t i = slots.home(key.hash);; i = slots.next(i)) {
    const Slot slot = slots[i];
    if (slot == 0) return i;
    if ((slot >> kRefBits) == tag && holds(slot & kRefMask, data, key)) return i;
  }
}

// A found text costs a second fetch, of its bytes: it is begun from the slot fetched when the
// record was held, some records before the record is added.
inline void ReferenceLoader::TextSet::fetchText(const Key& key) const {
  const std::uint64_t tag = tagOf(key);
  std::size_t i = slots.home(key.hash);
  for (int probe = 0; probe < 2; ++probe, i = slots.next(i)) {
    const Slot slot = slots[i];
    if (slot == 0) return;
    if ((slot >> kRefBits) == tag) {
      const std::uint64_t at = (slot & kRefMask) - 1;
      __builtin_prefetch(blocks[at >> kBlockBits].get() + (at & (kBlockSpan - 1)));
      return;
    }
  }
}

inline std::string_view ReferenceLoader::heldText(const Key& key, const char* data,
                                                  char (&spare)[16]) {
  if (key.size > 16) return {data, key.size};
  // A text of up to 16 bytes is all in its key's words.
  std::memcpy(spare, &key.first, 8);
  if (key.size > 8) std::memcpy(spare + key.size - 8, &key.last, 8);
  return {spare, key.size};
}

ReferenceLoader::Ref ReferenceLoader::TextSet::insert(const char* data, const Key& key) {
  const std::size_t i = find(data, key);
  const Slot slot = slots[i];
  if (slot != 0) return slot & kRefMask;
  char spare[16];
  const Ref ref = store(heldText(key, data, spare));
  slots.set(i, (tagOf(key) << kRefBits) | ref);
  // At most three quarters full, so that a probe ends soon and always at a free slot.
  if (++used * 4 > slots.size() * 3) grow();
  return ref;
}

ReferenceLoader::Ref ReferenceLoader::TextSet::store(std::string_view record) {
  const int beginning = beginningOf(record);
  const std::string_view rest =
      beginning < 0 ? record : record.substr(kBeginnings[beginning].size());
  const std::size_t stored = rest.size() + (beginning < 0 ? 0 : 1);
  const std::size_t head = stored * 2 + (beginning < 0 ? 0 : 1);
  const std::size_t need = sizeBytes(head) + stored;
  if (room < need) {
    if ((blocks.size() + 1) > (kRefMask >> kBlockBits)) throw std::bad_alloc();
    blockSize = std::clamp(blockSize * 2, kFirstBlock, kLargestBlock);
    const std::size_t size = std::max(blockSize, need);
    blocks.emplace_back(new char[size]);
    blockUsed.push_back(0);
    blockTexts.push_back(0);
    blockBytes += size;
    room = size;
  }
  const std::size_t block = blocks.size() - 1;
  std::size_t& at = blockUsed[block];
  char* p = putSize(blocks[block].get() + at, head);
  if (beginning >= 0) *p++ = static_cast<char>(beginning);
  std::memcpy(p, rest.data(), rest.size());
  // A block longer than its span holds one text, at its start.
  const Ref ref = (std::uint64_t{block} << kBlockBits) + at + 1;
  at += need;
  room -= need;
  ++blockTexts[block];
  return ref;
}

// The index is made afresh from the blocks, the old one given back first: the texts hash
// again in the order they were stored, reading the blocks front to back.
void ReferenceLoader::TextSet::grow() {
  // Half as large again, or a third, from one power of two to the next: the index of a few
  // million texts is then never less than half full.
  const std::size_t now = slots.size();
  const std::size_t size = (now & (now - 1)) == 0 ? now / 2 * 3 : now / 3 * 4;
  if (size > Slots::kMost) throw std::bad_alloc();
  slots = Slots(kFirstSlots);
  Slots grown(size);
  // Written all over at once: a page read first would be the shared zero page, and its first
  // write a fault of its own.
  platform::prepareForWriting(grown.at(0), size * kSlotBytes);
  // The texts' slots are fetched a batch ahead of being placed, so that the fetches overlap.
  constexpr std::size_t kBatch = 16;
  std::array<std::size_t, kBatch> homes;
  std::array<Slot, kBatch> placed;
  std::size_t batched = 0;
  const auto place = [&] {
    for (std::size_t k = 0; k < batched; ++k) {
      std::size_t i = homes[k];
      while (grown[i] != 0) i = grown.next(i);
      grown.set(i, placed[k]);
    }
    batched = 0;
  };
  std::string whole;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const char* start = blocks[b].get();
    const char* p = start;
    const char* end = p + blockUsed[b];
    while (p < end) {
      const Ref ref = (std::uint64_t{b} << kBlockBits) + static_cast<std::uint64_t>(p - start) + 1;
      const StoredText t = storedAt(p);
      char spare[kShortWhole + 16];
      const Key key = keyOf(t.beginning.empty()         ? t.rest
                            : t.size() <= kShortWhole ? shortWhole(t, spare)
                                                      : t.whole(whole));
      homes[batched] = grown.home(key.hash);
      __builtin_prefetch(grown.at(homes[batched]));
      placed[batched] = (tagOf(key) << kRefBits) | ref;
      if (++batched == kBatch) place();
      p = endOf(t);
    }
  }
  place();
  slots = std::move(grown);
}

bool ReferenceLoader::TextSet::fitsWithin(std::size_t maxSlots, std::size_t maxBytes,
                                          std::size_t texts, std::size_t bytes) const {
  // The index grows only while it is more than three quarters full; a new block may be
  // needed, of the next block's size at most unless one text needs more.
  if ((used + texts) * 4 > std::max(maxSlots, slots.size()) * 3) return false;
  const std::size_t next = std::clamp(blockSize * 2, kFirstBlock, kLargestBlock);
  return blockBytes + texts * 20 + bytes + next <= maxBytes;
}

namespace {

// Apart from the check, so that the check is inlined where every record passes it.
[[gnu::noinline]] std::string_view upperCasedInto(std::string_view record, std::string& spare) {
  spare.assign(record);
  text::upperCaseIn(spare);
  return spare;
}

}  // namespace

inline std::string_view ReferenceLoader::upper(std::string_view record, std::string& spare) {
  if (!mayHaveLowerCase(record)) return record;
  return upperCasedInto(record, spare);
}

// The greatest text is followed as the records come: its count is all the counts are for.
// A repeat is told by the key's words: a short text's bytes, a longer one's hash and last bytes.
inline void ReferenceLoader::countText(const Key& key, std::string_view text) {
  if (text.empty()) {  // an empty entry is no entry
    if (!previousEmpty_) ++loaded_;
    previousEmpty_ = true;
    return;
  }
  if (!previousEmpty_ && key.size == previousKey_.size && key.first == previousKey_.first &&
      key.last == previousKey_.last && (key.size <= 16 || text == previous_))
    return;
  previousKey_ = key;
  if (key.size > 16) previous_.assign(text);
  previousEmpty_ = false;
  ++loaded_;
  // Nearly every text begins below the greatest one: its first byte tells.
  if (!greatest_.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    const auto top = static_cast<unsigned char>(greatest_.front());
    if (first < top) return;
    if (first == top) {
      const int order = text.compare(greatest_);
      if (order < 0) return;
      if (order == 0) {
        ++greatestCount_;
        return;
      }
    }
  }
  greatest_.assign(text);
  greatestCount_ = 1;
}

void ReferenceLoader::add(std::string_view record) {
  hold(record);
  addHeld();
}

void ReferenceLoader::hold(std::string_view record, RecordDigest& digest) {
  if (holdText(record)) {
    const Key& key = heldKeys_[held_ - 1];
    digest.add(key.first, key.last, key.size);
  } else {
    digest.add(record);
  }
}

void ReferenceLoader::hold(std::string_view record) {
  holdText(record);
}

bool ReferenceLoader::holdText(std::string_view record) {
  const std::string_view text = upper(record, upperCased_);
  const Key key = keyOf(text);
  const unsigned part = partOf(key);
  sets_[part].prefetch(key);
  // The slot of the record held kFetchAfter before is in by now: its text is fetched next.
  if (held_ >= kFetchAfter)
    sets_[heldPart_[held_ - kFetchAfter]].fetchText(heldKeys_[held_ - kFetchAfter]);
  heldKeys_[held_] = key;
  heldPart_[held_] = part;
  if (key.size > 16) {
    heldAt_[held_] = static_cast<std::uint32_t>(heldBytes_.size());
    heldBytes_.append(text);
  }
  ++held_;
  return text.data() == record.data();
}

long ReferenceLoader::addHeld() {
  long before = loaded_;
  const std::size_t n = held_;
  held_ = 0;
  for (std::size_t i = n > kFetchAfter ? n - kFetchAfter : 0; i < n; ++i)
    sets_[heldPart_[i]].fetchText(heldKeys_[i]);
  for (std::size_t i = 0; i < n; ++i) {
    before = loaded_;
    const Key& key = heldKeys_[i];
    const char* data = key.size > 16 ? heldBytes_.data() + heldAt_[i] : nullptr;
    if (key.size != 0) sets_[heldPart_[i]].insert(data, key);
    char spare[16];
    countText(key, heldText(key, data, spare));
  }
  heldBytes_.clear();
  return before;
}

long ReferenceLoader::count(std::string_view record) {
  const long before = loaded_;
  const std::string_view text = upper(record, upperCased_);
  countText(keyOf(text), text);
  return before;
}

long ReferenceLoader::count(std::string_view record, RecordDigest& digest, unsigned& part) {
  const long before = loaded_;
  const std::string_view text = upper(record, upperCased_);
  const Key key = keyOf(text);
  if (text.data() == record.data())
    digest.add(key.first, key.last, key.size);
  else
    digest.add(record);
  part = key.size == 0 ? parts() : partOf(key);
  countText(key, text);
  return before;
}

void ReferenceLoader::holdIn(unsigned part, std::string_view record) {
  TextSet& set = sets_[part];
  const std::string_view text = upper(record, set.upperCased);
  const Key key = keyOf(text);
  if (key.size == 0 || partOf(key) != part) return;
  set.prefetch(key);
  if (set.held >= kFetchAfter) set.fetchText(set.heldKeys[set.held - kFetchAfter]);
  set.heldKeys[set.held] = key;
  if (key.size > 16) {
    set.heldAt[set.held] = static_cast<std::uint32_t>(set.heldBytes.size());
    set.heldBytes.append(text);
  }
  if (++set.held == kAhead) addHeldIn(part);
}

void ReferenceLoader::addHeldIn(unsigned part) {
  TextSet& set = sets_[part];
  const std::size_t n = set.held;
  set.held = 0;
  for (std::size_t i = n > kFetchAfter ? n - kFetchAfter : 0; i < n; ++i)
    set.fetchText(set.heldKeys[i]);
  for (std::size_t i = 0; i < n; ++i) {
    const Key& key = set.heldKeys[i];
    set.insert(key.size > 16 ? set.heldBytes.data() + set.heldAt[i] : nullptr, key);
  }
  set.heldBytes.clear();
}

bool ReferenceLoader::fitsWithin(std::size_t maxSlots, std::size_t maxBytes, std::size_t records,
                                 std::size_t bytes) const {
  // Every held record, and the new ones, may be a new text of any one set.
  const std::size_t n = sets_.size();
  for (const TextSet& set : sets_)
    if (!set.fitsWithin(maxSlots / n, maxBytes / n, held_ + set.held + records,
                        heldBytes_.size() + set.heldBytes.size() + bytes))
      return false;
  return true;
}

std::size_t ReferenceLoader::slotCount() const {
  std::size_t n = 0;
  for (const TextSet& set : sets_) n += set.slots.size();
  return n;
}

std::size_t ReferenceLoader::textBytes() const {
  std::size_t n = 0;
  for (const TextSet& set : sets_) n += set.blockBytes;
  return n;
}

long ReferenceLoader::lastRepeatIndex() const {
  if (greatestCount_ == 0) return loaded_;
  return loaded_ - greatestCount_ + 1;
}

// The keys of every text of a large table would take three times the texts' own memory: such
// a table is sorted a stretch of key values at a time, each stretch's keys made afresh from
// the blocks, sorted and given out as entries before the next stretch's are made.
ReferenceTable ReferenceLoader::takeSorted(unsigned mostParts, std::size_t stretchKeys) {
  // The indexes are given back first: the blocks hold every text once, in the order stored,
  // and the keys are made reading them front to back.
  static_assert(kBlockSpan == kBlockSpanBytes && kMostParts <= 4);
  std::vector<BlockAt> blocks;
  std::size_t count = 0;
  for (unsigned s = 0; s < sets_.size(); ++s) {
    sets_[s].slots = Slots(kFirstSlots);
    for (std::size_t b = 0; b < sets_[s].blocks.size(); ++b) {
      blocks.push_back({s, b, count});
      count += sets_[s].blockTexts[b];
    }
  }
  // The passes over the texts wait on memory, not on arithmetic: on a large table each runs
  // in parts on threads of their own.
  const unsigned textParts = count >= kPartsFrom ? std::max(1u, mostParts) : 1;
  const std::vector<std::size_t> blockBounds = partBounds(blocks.size(), textParts);
  const auto eachWanted = [&](const auto& wanted, const auto& job) {
    platform::runInParallel(textParts, [&](unsigned part) {
      for (std::size_t k = blockBounds[part]; k < blockBounds[part + 1]; ++k)
        walkBlock(blocks[k], wanted,
                  [&](std::size_t i, const SortKey& key) { job(part, i, key); });
    });
  };
  const auto eachText = [&](const auto& job) {
    eachWanted([](std::size_t) { return true; }, job);
  };

  ReferenceTable table;
  table.entries_.reserve(count * ReferenceTable::kEntryBytes + 8);
  const std::vector<SortKey> bounds = stretchBounds(count, stretchKeys, eachWanted);
  if (bounds.empty()) {
    // Sorting small keys and breaking their rare ties by the texts beats comparing texts.
    std::vector<SortKey> keys(count);
    eachText([&](unsigned, std::size_t i, const SortKey& key) { keys[i] = key; });
    sortStretch(keys, mostParts, textParts);
    giveOut(keys, table);
  } else {
    // Each text's stretch, and each part's count of texts in each stretch: a part's keys go
    // into a stretch's keys after the parts before it.
    const std::size_t stretches = bounds.size() + 1;
    std::vector<std::uint8_t> stretchOf(count);
    std::vector<std::size_t> counts(textParts * stretches, 0);
    eachText([&](unsigned part, std::size_t i, const SortKey& key) {
      const auto s = static_cast<std::size_t>(
          std::upper_bound(bounds.begin(), bounds.end(), key, keyLess) - bounds.begin());
      stretchOf[i] = static_cast<std::uint8_t>(s);
      ++counts[part * stretches + s];
    });
    std::vector<SortKey> keys;
    for (std::size_t s = 0; s < stretches; ++s) {
      std::vector<std::size_t> at(textParts);
      std::size_t size = 0;
      for (unsigned part = 0; part < textParts; ++part) {
        at[part] = size;
        size += counts[part * stretches + s];
      }
      keys.resize(size);
      eachWanted([&](std::size_t i) { return stretchOf[i] == s; },
                 [&](unsigned part, std::size_t, const SortKey& key) { keys[at[part]++] = key; });
      sortStretch(keys, mostParts, textParts);
      giveOut(keys, table);
    }
  }

  for (unsigned s = 0; s < sets_.size(); ++s) {
    table.firstBlock_[s] = table.blocks_.size();
    for (auto& block : sets_[s].blocks) table.blocks_.push_back(std::move(block));
  }
  const std::size_t n = sets_.size();
  sets_.clear();
  sets_.resize(n);
  // The record before named a text that is gone; the counts stay.
  previousEmpty_ = true;
  previous_.clear();
  greatest_.clear();
  return table;
}

// Calls job(i, key) for every text of the block that wanted(i) takes, i counting from the
// block's first key: the key is made only for those.
template <typename Wanted, typename Job>
void ReferenceLoader::walkBlock(const BlockAt& at, const Wanted& wanted, const Job& job) const {
  const TextSet& set = sets_[at.set];
  const char* start = set.blocks[at.block].get();
  const char* p = start;
  const char* end = p + set.blockUsed[at.block];
  for (std::size_t i = at.firstKey; p < end; ++i) {
    if (!wanted(i)) {
      std::size_t h = 0;
      p = getSize(p, h);
      p += h >> 1;
      continue;
    }
    const Ref ref =
        (std::uint64_t{at.block} << kBlockBits) + static_cast<std::uint64_t>(p - start) + 1;
    const StoredText t = storedAt(p);
    // A text with a shared beginning is read whole only from its bytes.
    const std::uint64_t size =
        t.beginning.empty() ? std::min<std::uint64_t>(t.rest.size(), kSizeUnknown) : kSizeUnknown;
    job(i, sortKeyOf(t, (std::uint64_t{at.set} << kSetShift) | (ref << kSizeBits) | size));
    p = endOf(t);
  }
}

// The key values where each stretch after the first begins, drawn from an evenly spaced
// sample of the keys; none when the table is sorted whole.
template <typename EachWanted>
std::vector<SortKey> ReferenceLoader::stretchBounds(std::size_t count, std::size_t stretchKeys,
                                                    const EachWanted& eachWanted) const {
  const std::size_t stretches =
      std::min(count / std::max<std::size_t>(stretchKeys, 1), kMostStretches);
  if (stretches < 2) return {};
  std::vector<SortKey> sample((count + kSampleEvery - 1) / kSampleEvery);
  eachWanted([](std::size_t i) { return i % kSampleEvery == 0; },
             [&](unsigned, std::size_t i, const SortKey& key) { sample[i / kSampleEvery] = key; });
  std::sort(sample.begin(), sample.end(), keyLess);
  std::vector<SortKey> bounds;
  for (std::size_t s = 1; s < stretches; ++s)
    bounds.push_back(sample[sample.size() * s / stretches]);
  return bounds;
}

StoredText ReferenceLoader::textOf(const SortKey& k) const {
  return sets_[k.index >> kSetShift].text((k.index >> kSizeBits) & kRefMask);
}

void ReferenceLoader::sortStretch(std::vector<SortKey>& keys, unsigned mostParts,
                                  unsigned textParts) const {
  sortKeys(keys, mostParts);
  // Ties are broken by the texts, run by run; the parts begin where a run begins.
  const std::vector<std::size_t> textBounds = partBounds(keys.size(), textParts);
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
        std::sort(run, end,
                  [this](const SortKey& a, const SortKey& b) {
                    return compareStored(textOf(a), textOf(b)) < 0;
                  });
      run = end;
    }
  });
}

// The table grows as the keys are given back behind it: the two are never whole together.
void ReferenceLoader::giveOut(std::vector<SortKey>& keys, ReferenceTable& table) {
  constexpr std::size_t kGiveBackKeys = std::size_t{1} << 16;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint64_t index = keys[i].index;
    table.push((index >> kSetShift << kEntrySetShift) |
               (((index >> kSizeBits) & kRefMask) << kEntrySizeBits) |
               std::min<std::uint64_t>(index & kSizeUnknown, kEntrySizeUnknown));
    if ((i + 1) % kGiveBackKeys == 0)
      platform::giveBackMemory(&keys[i + 1 - kGiveBackKeys], kGiveBackKeys * sizeof(SortKey));
  }
}

ReferenceTable ReferenceTable::of(std::span<const std::string_view> texts) {
  ReferenceTable table;
  std::size_t used = kBlockSpanBytes;
  for (std::string_view t : texts) {
    if (t.empty()) {
      table.push(0);
      continue;
    }
    const std::size_t need = sizeBytes(t.size() * 2) + t.size();
    if (used + need > kBlockSpanBytes) {
      table.blocks_.emplace_back(new char[std::max(need, kBlockSpanBytes)]);
      used = 0;
    }
    std::memcpy(putSize(table.blocks_.back().get() + used, t.size() * 2), t.data(), t.size());
    const std::uint64_t ref = ((table.blocks_.size() - 1) << 20) + used + 1;
    table.push((ref << kEntrySizeBits) | std::min<std::uint64_t>(t.size(), kEntrySizeUnknown));
    used += need;
  }
  return table;
}

void ReferenceTable::push(std::uint64_t entry) {
  // A text's place past what an entry holds would need more memory than there is.
  if (entry >> (8 * kEntryBytes) != 0) throw std::bad_alloc();
  const std::size_t at = entries_.size();
  entries_.resize(at + kEntryBytes);
  std::memcpy(entries_.data() + at, &entry, kEntryBytes);
}

std::uint64_t ReferenceTable::entry(std::size_t i) const {
  // Read as the two words it is made of: a word put together in memory would wait for both.
  static_assert(kEntryBytes == 6);
  const std::uint8_t* p = entries_.data() + i * kEntryBytes;
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, p, 4);
  std::memcpy(&high, p + 4, 2);
  return low | (std::uint64_t{high} << 32);
}

void ReferenceTable::erase(std::size_t i) {
  std::memset(entries_.data() + i * kEntryBytes, 0, kEntryBytes);
}

std::string_view ReferenceTable::operator[](std::size_t i) const {
  const std::uint64_t e = entry(i);
  if (e == 0) return {};
  const std::uint64_t at = ((e >> kEntrySizeBits) & kEntryRefMask) - 1;
  const char* p =
      blocks_[firstBlock_[e >> kEntrySetShift] + (at >> 20)].get() + (at & (kBlockSpanBytes - 1));
  // Most sizes are known without reading the text: most entries read are only told empty.
  const std::uint64_t size = e & kEntrySizeUnknown;
  if (size != kEntrySizeUnknown) return {p + sizeBytes(size * 2), size};
  const StoredText t = storedAt(p);
  if (t.beginning.empty()) return t.rest;
  turn_ ^= 1;
  return t.whole(scratch_[turn_]);
}

bool ReferenceTable::erased(std::size_t i) const {
  return entry(i) == 0;
}

void ReferenceTable::prefetch(std::size_t i) const {
  const std::uint64_t e = entry(i);
  if (e == 0) return;
  const std::uint64_t at = ((e >> kEntrySizeBits) & kEntryRefMask) - 1;
  __builtin_prefetch(blocks_[firstBlock_[e >> kEntrySetShift] + (at >> 20)].get() +
                     (at & (kBlockSpanBytes - 1)));
}

std::vector<std::string> ReferenceTable::texts() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

inline void RecordDigest::add(std::uint64_t first, std::uint64_t last, std::uint32_t size) {
  value_ = foldedProduct(value_ ^ first ^ kMix, last ^ (kSeed + size)) + first;
}

void RecordDigest::add(std::string_view record) {
  const ReferenceLoader::Key key = ReferenceLoader::keyOf(record);
  add(key.first, key.last, key.size);
}

}  // namespace qx::report
