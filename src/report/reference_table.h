#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::report {

// A text as stored: the shared beginning it stands for, if any, and the bytes after it.
struct StoredText {
  std::string_view beginning;
  std::string_view rest;
  std::size_t size() const { return beginning.size() + rest.size(); }
  std::string_view whole(std::string& spare) const {
    spare.assign(beginning);
    spare.append(rest);
    return spare;
  }
};

// The sorted table the report sections consume. Each entry names its text in the blocks the
// loader stored it in (six bytes an entry: a large source has millions of them); an erased
// entry reads as empty, and an empty entry is no entry.
class ReferenceTable {
 public:
  ReferenceTable() = default;
  // A table of these texts in this order, each copied; an empty one is an erased entry.
  static ReferenceTable of(std::span<const std::string_view> texts);
  std::size_t size() const { return entries_.size() / kEntryBytes; }
  // The text; a text stored with a shared beginning is put together in one of two buffers,
  // so a text read stays good until the second read after it.
  std::string_view operator[](std::size_t i) const;
  bool erased(std::size_t i) const;
  // Starts fetching the text, to be read soon.
  void prefetch(std::size_t i) const;
  void erase(std::size_t i);
  std::vector<std::string> texts() const;

 private:
  friend class ReferenceLoader;
  // Six bytes an entry: a set's number above its text's Ref (its block and place, plus one)
  // above the text's size where it fits. 0 is an erased entry.
  static constexpr std::size_t kEntryBytes = 6;
  void push(std::uint64_t entry);
  std::uint64_t entry(std::size_t i) const;
  std::vector<std::uint8_t> entries_;
  mutable std::array<std::string, 2> scratch_;
  mutable unsigned turn_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  // Where each set's blocks begin in blocks_.
  std::array<std::size_t, 4> firstBlock_ = {};
};

class RecordDigest;
struct SortKey;

// Turns the work file's records into the sorted table the report sections consume.
//
// The sections only ever see each distinct text once (repeats are emptied before any section
// runs), so the table is built from the distinct texts alone: memory grows with the number of
// different records, not with the millions of records a large source produces. The counts the
// progress rows show are kept as if every loaded record had been stored.
class ReferenceLoader {
 public:
  // The texts are kept in `parts` sets (1, 2 or 4; another number is taken as the power of
  // two below it), told apart by their hashes, so that threads of their own can each store
  // one set's texts of the same records (holdIn and addHeldIn).
  explicit ReferenceLoader(unsigned parts = 1);
  // Records are read a few ahead of the loader: most cost two cache misses, on the slot where
  // their text is looked for and on the text it names, and holding a few before adding the
  // first of them starts those fetches together, so that they overlap instead of following
  // one another. A held record's text is fetched once kFetchAfter more are held.
  static constexpr std::size_t kAhead = 32;
  static constexpr std::size_t kFetchAfter = kAhead / 2;
  static constexpr unsigned kMostParts = 4;
  // A table of at least twice this many texts is sorted a stretch of about this many at a
  // time: the keys of all of them would take three times the texts' memory.
  static constexpr std::size_t kStretchKeys = std::size_t{1} << 19;
  // Takes one record as read back, while fewer than kAhead are held: its key is worked out and
  // its slot fetched. The bytes are copied only for a text longer than its key holds, so the
  // record may go once this returns.
  void hold(std::string_view record);
  // The same, adding the record to `digest` too: one hash serves both.
  void hold(std::string_view record, RecordDigest& digest);
  std::size_t held() const { return held_; }
  // Adds the held records one after another, as add would take them, and gives the count as
  // it stood before the last of them; none are held afterwards.
  long addHeld();
  // One record as read back. It is loaded in upper case if anything in it is lower case (the
  // work file may have been written by anything). A record equal to the one loaded just
  // before it is skipped, and so is an empty first record.
  void add(std::string_view record);
  // Records loaded so far, after the skip.
  long loadedCount() const { return loaded_; }

  // The same loading split among threads, record by record: count takes every record in
  // order and gives the count before it; holdIn(p, r) and addHeldIn(p), called on one thread
  // for each set p with every record too, store the texts that fall to set p (as hold and
  // addHeld would, kAhead at most held in each set). Different sets may be worked on at once,
  // and count beside them; nothing else may run meanwhile.
  long count(std::string_view record);
  // count, adding the record to `digest` too and giving the set its text falls to (parts()
  // for an empty record, which no set stores): one hash serves all three, so that a thread
  // may hand each set's thread its own records.
  long count(std::string_view record, RecordDigest& digest, unsigned& part);
  void holdIn(unsigned part, std::string_view record);
  void addHeldIn(unsigned part);
  std::size_t heldIn(unsigned part) const { return sets_[part].held; }
  unsigned parts() const { return static_cast<unsigned>(sets_.size()); }

  // Whether `records` more records of `bytes` bytes in all may be held, and the held ones
  // added, without the index growing past `maxSlots` or the texts' blocks past `maxBytes` (a
  // bound on what may be built beside other work; `maxSlots` a power of two), each set
  // within its share.
  bool fitsWithin(std::size_t maxSlots, std::size_t maxBytes, std::size_t records,
                  std::size_t bytes) const;
  std::size_t slotCount() const;  // of all sets
  std::size_t textBytes() const;  // the blocks' sizes
  // The last index the repeat removal of a full table would reach: the first index of the
  // greatest text's run, or the last index when every entry is empty.
  long lastRepeatIndex() const;
  // The distinct non-empty texts in ascending unsigned byte order; the loader is left empty.
  // A large table is made in up to `mostParts` parts at once (the thread budget's sort parts),
  // and sorted in stretches of about `stretchKeys` texts.
  ReferenceTable takeSorted(unsigned mostParts = 1, std::size_t stretchKeys = kStretchKeys);

 private:
  // What finding a record needs, worked out from its bytes alone.
  struct Key {
    // A text of up to 16 bytes is all in these two words; a longer one has its full hash in
    // the first and its last 8 bytes in the second.
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t hash;  // its low bits place the text in the index, its top bits tag it
    std::uint32_t size;
  };
  // Where a text lies in its set's blocks, plus one: a block's number times kBlockSpan and
  // the place in it. 0 is no text.
  using Ref = std::uint64_t;
  // One distinct text in a slot of the index: the top 8 bits of its hash (a probe reads a
  // text only when they agree) above its Ref. A free slot is 0. Six bytes a slot keep the
  // index of a few million texts small enough to sit beside the pass.
  using Slot = std::uint64_t;
  static constexpr std::size_t kSlotBytes = 6;
  static constexpr unsigned kTagBits = 8;
  static_assert(kTagBits + 40 == 8 * kSlotBytes);
  static constexpr unsigned kRefBits = 40;
  static constexpr std::uint64_t kRefMask = (std::uint64_t{1} << kRefBits) - 1;
  static constexpr unsigned kBlockBits = 20;
  static constexpr std::uint64_t kBlockSpan = std::uint64_t{1} << kBlockBits;

  // Slots the system gives zero-filled, whose pages count only once written.
  class Slots {
   public:
    explicit Slots(std::size_t count);  // all free; std::bad_alloc when there is no room
    std::size_t size() const { return count_; }
    // A hash's first slot: its low 32 bits scaled to the count, which need not be a power
    // of two; the probes go on from there.
    static constexpr std::size_t kMost = std::size_t{1} << 32;
    std::size_t home(std::uint64_t hash) const {
      return static_cast<std::size_t>((hash & 0xffffffffu) * count_ >> 32);
    }
    std::size_t next(std::size_t i) const { return i + 1 == count_ ? 0 : i + 1; }
    // Read as the two words it is made of: a word put together in memory would wait for both.
    Slot operator[](std::size_t i) const {
      const unsigned char* p = slots_ + i * kSlotBytes;
      std::uint32_t low;
      std::uint16_t high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + 4, 2);
      return low | (std::uint64_t{high} << 32);
    }
    void set(std::size_t i, Slot slot) {
      unsigned char* p = slots_ + i * kSlotBytes;
      const auto low = static_cast<std::uint32_t>(slot);
      const auto high = static_cast<std::uint16_t>(slot >> 32);
      std::memcpy(p, &low, 4);
      std::memcpy(p + 4, &high, 2);
    }
    const void* at(std::size_t i) const { return slots_ + i * kSlotBytes; }
    void* at(std::size_t i) { return slots_ + i * kSlotBytes; }

   private:
    struct Free {
      void operator()(void* block) const;
    };
    std::unique_ptr<void, Free> block_;  // as calloc gave it
    unsigned char* slots_;
    std::size_t count_;
  };

  // The distinct texts of one set, each its size (7 bits a byte, the high bit set but on the
  // last) and its bytes, packed into blocks in the order first stored (a large source has
  // millions of them: one allocation each would double the memory). A block spans
  // kBlockSpan places of a Ref (a longer text has a block of its own). They are found
  // through an open-addressing index at most three quarters full, regrown from the blocks.
  // Each on cache lines of its own: the sets are stored by threads of their own at once.
  struct alignas(64) TextSet {
    TextSet();
    Slots slots;
    std::size_t used = 0;  // slots taken
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::size_t> blockUsed;   // bytes of each block holding texts
    std::vector<std::size_t> blockTexts;  // texts in each block
    std::size_t room = 0;                 // unused bytes at the end of the last block
    std::size_t blockSize = 0;
    std::size_t blockBytes = 0;  // of all blocks
    // The records held for holdIn: their keys, and where a longer text lies in heldBytes.
    std::array<Key, kAhead> heldKeys;
    std::array<std::uint32_t, kAhead> heldAt;
    std::size_t held = 0;
    std::string heldBytes;
    std::string upperCased;

    StoredText text(Ref ref) const;
    // The stored text's ref, storing the text first if it is new. `data` is read only for a
    // text longer than 16 bytes; it is upper case.
    Ref insert(const char* data, const Key& key);
    // The slot holding the text, or the free slot where it would go.
    std::size_t find(const char* data, const Key& key) const;
    bool holds(Ref ref, const char* data, const Key& key) const;
    void prefetch(const Key& key) const;
    void fetchText(const Key& key) const;
    Ref store(std::string_view record);
    void grow();
    bool fitsWithin(std::size_t maxSlots, std::size_t maxBytes, std::size_t texts,
                    std::size_t bytes) const;
  };

  // A block of a set, and the number of its first text among all the sets' texts.
  struct BlockAt {
    unsigned set;
    std::size_t block;
    std::size_t firstKey;
  };
  // The stretches are bounded by a sample of one key in kSampleEvery.
  static constexpr std::size_t kMostStretches = 64;
  static constexpr std::size_t kSampleEvery = 64;
  template <typename Wanted, typename Job>
  void walkBlock(const BlockAt& at, const Wanted& wanted, const Job& job) const;
  template <typename EachWanted>
  std::vector<SortKey> stretchBounds(std::size_t count, std::size_t stretchKeys,
                                     const EachWanted& eachWanted) const;
  StoredText textOf(const SortKey& key) const;
  void sortStretch(std::vector<SortKey>& keys, unsigned mostParts, unsigned textParts) const;
  static void giveOut(std::vector<SortKey>& keys, ReferenceTable& table);

  static Key keyOf(std::string_view text);
  static std::uint64_t tagOf(const Key& key) { return key.hash >> (64 - kTagBits); }
  // The set a text falls to: hash bits that neither place nor tag it.
  unsigned partOf(const Key& key) const {
    return static_cast<unsigned>(key.hash >> 32) & (static_cast<unsigned>(sets_.size()) - 1);
  }
  // The record as it is loaded: upper-cased into `spare` if it may hold lower case.
  static std::string_view upper(std::string_view record, std::string& spare);
  // hold; whether the key held is the record's own (it had no lower case).
  bool holdText(std::string_view record);
  // Counts a loaded record of the text (upper case), of that key, unless it repeats the one
  // before.
  void countText(const Key& key, std::string_view text);
  // What a held record's key stands for, as bytes: `data` for a longer text, else `spare`.
  static std::string_view heldText(const Key& key, const char* data, char (&spare)[16]);

  friend class RecordDigest;

  std::vector<TextSet> sets_;
  // The counting's state apart from sets_, which the sets' threads read for every record:
  // sharing a cache line, each count would take it from them.
  alignas(64) long loaded_ = 0;
  // The record loaded last (none if it was empty): its key, which is all of a text of up to 16
  // bytes, and a longer one's text; and the greatest text loaded so far with its loaded
  // entries: all the counts are needed for.
  Key previousKey_{};
  std::string previous_;
  bool previousEmpty_ = true;
  std::string greatest_;
  long greatestCount_ = 0;
  // The records held by hold: their keys (of the upper-cased text), sets, and where a longer
  // text's bytes lie in heldBytes_.
  std::array<Key, kAhead> heldKeys_;
  std::array<std::uint32_t, kAhead> heldAt_;
  std::array<unsigned, kAhead> heldPart_;
  std::size_t held_ = 0;
  std::string heldBytes_;
  std::string upperCased_;
};

// A running hash of a stream of records and their count: it tells, nearly for certain,
// whether a file holds the records that were written to it.
class RecordDigest {
 public:
  void add(std::string_view record);
  std::uint64_t value() const { return value_; }

 private:
  friend class ReferenceLoader;
  void add(std::uint64_t first, std::uint64_t last, std::uint32_t size);

  std::uint64_t value_ = 0;
};

}  // namespace qx::report
