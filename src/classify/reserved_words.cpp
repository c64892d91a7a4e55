#include "classify/reserved_words.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "scan/basic_text.h"

namespace qx::classify {

namespace {

// Both tables in one open-addressing hash set, built at compile time: every word of every
// statement is looked up, so one probe of whole words beats a search through a group. A key
// is its first eight bytes as a little-endian word, its ninth byte and its length.
constexpr size_t kSlots = 1024;  // a power of two, about three times the keys

struct Key {
  std::uint64_t head = 0;
  unsigned char ninth = 0;
  unsigned char length = 0;  // 0: an empty slot
};

constexpr Key keyOf(std::string_view text) {
  Key key;
  for (size_t i = 0; i < text.size() && i < 8; ++i)
    key.head |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  key.ninth = text.size() > 8 ? static_cast<unsigned char>(text[8]) : 0;
  key.length = static_cast<unsigned char>(text.size());
  return key;
}

constexpr size_t slotOf(const Key& key) {
  const std::uint64_t mixed =
      (key.head ^ (std::uint64_t{key.ninth} << 56 | key.length)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 54);  // the top ten bits
}
static_assert(kSlots == 1u << 10);

constexpr bool keyFitsItsGroup(std::string_view key) {
  // A key beginning with a letter lies in that letter's group, every other key in the
  // metastatement group: one set over both tables answers as the grouped lookup does.
  return !key.empty() && key.size() <= kLongestKeyword &&
         (key[0] == '$' || (key[0] >= 'A' && key[0] <= 'Z'));
}

constexpr auto kKeywordSet = [] {
  std::array<Key, kSlots> slots{};
  auto insert = [&](std::string_view text) {
    const Key key = keyOf(text);
    size_t i = slotOf(key);
    while (slots[i].length != 0 && !(slots[i].head == key.head && slots[i].ninth == key.ninth &&
                                     slots[i].length == key.length))
      i = (i + 1) & (kSlots - 1);
    slots[i] = key;
  };
  for (std::string_view key : coreKeywords) insert(key);
  for (std::string_view key : extendedKeywords) insert(key);
  return slots;
}();

constexpr bool allKeysFit() {
  for (std::string_view key : coreKeywords)
    if (!keyFitsItsGroup(key)) return false;
  for (std::string_view key : extendedKeywords)
    if (!keyFitsItsGroup(key)) return false;
  return true;
}
static_assert(allKeysFit());

std::uint64_t littleEndianWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

}  // namespace

bool isReservedKey(const char* upper, size_t length) {
  Key key;
  const std::uint64_t word = littleEndianWord(upper);
  key.head = length >= 8 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
  key.ninth = length > 8 ? static_cast<unsigned char>(upper[8]) : 0;
  key.length = static_cast<unsigned char>(length);
  for (size_t i = slotOf(key); kKeywordSet[i].length != 0; i = (i + 1) & (kSlots - 1)) {
    const Key& slot = kKeywordSet[i];
    if (slot.head == key.head && slot.ninth == key.ninth && slot.length == key.length) return true;
  }
  return false;
}

bool isReservedWord(std::string_view word) {
  if (word.size() >= 2 && word.substr(word.size() - 2) == "()") word.remove_suffix(2);
  if (word.empty() || word.size() > kLongestKeyword) return false;
  char key[16] = {};
  for (size_t i = 0; i < word.size(); ++i) key[i] = scan::upperChar(word[i]);
  return isReservedKey(key, word.size());
}

std::string dropReservedWord(std::string_view word) {
  return isReservedWord(word) ? std::string() : std::string(word);
}

}  // namespace qx::classify
