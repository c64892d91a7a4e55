#include "classify/reserved_words.h"

#include <cstdint>

#include "scan/basic_text.h"

namespace qx::classify {

namespace {

// Both tables in one open-addressing hash set, built at compile time: every word of every
// statement is looked up, so one probe beats a search through a group.
constexpr size_t kSlots = 1024;  // a power of two, about three times the keys

constexpr std::uint32_t hashOf(std::string_view key) {
  std::uint32_t h = kKeyHashSeed;
  for (char c : key) h = keyHashStep(h, static_cast<unsigned char>(c));
  return h;
}

constexpr bool keyFitsItsGroup(std::string_view key) {
  // A key beginning with a letter lies in that letter's group, every other key in the
  // metastatement group: one set over both tables answers as the grouped lookup does.
  return !key.empty() && key.size() <= kLongestKeyword &&
         (key[0] == '$' || (key[0] >= 'A' && key[0] <= 'Z'));
}

constexpr auto kKeywordSet = [] {
  std::array<std::string_view, kSlots> slots{};
  auto insert = [&](std::string_view key) {
    size_t i = hashOf(key) & (kSlots - 1);
    while (!slots[i].empty() && slots[i] != key) i = (i + 1) & (kSlots - 1);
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

}  // namespace

bool isReservedWord(std::string_view word) {
  if (word.size() >= 2 && word.substr(word.size() - 2) == "()") word.remove_suffix(2);
  if (word.empty() || word.size() > kLongestKeyword) return false;
  char key[kLongestKeyword];
  std::uint32_t h = kKeyHashSeed;
  for (size_t i = 0; i < word.size(); ++i) {
    // Plain letters inline; only the accented ones need the table.
    const auto u = static_cast<unsigned char>(word[i]);
    key[i] = u >= 'a' && u <= 'z' ? static_cast<char>(u - 32)
             : u >= 128           ? scan::upperChar(word[i])
                                  : word[i];
    h = keyHashStep(h, static_cast<unsigned char>(key[i]));
  }
  return isReservedKey(std::string_view(key, word.size()), h);
}

bool isReservedKey(std::string_view upperKey, std::uint32_t hash) {
  for (size_t i = hash & (kSlots - 1); !kKeywordSet[i].empty(); i = (i + 1) & (kSlots - 1))
    if (kKeywordSet[i] == upperKey) return true;
  return false;
}

std::string dropReservedWord(std::string_view word) {
  return isReservedWord(word) ? std::string() : std::string(word);
}

}  // namespace qx::classify
