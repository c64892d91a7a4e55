#include "classify/reserved_words.h"

#include "text/basic_text.h"

namespace qx::classify {

namespace {

constexpr bool keyFitsItsGroup(std::string_view key) {
  // A key beginning with a letter lies in that letter's group, every other key in the
  // metastatement group: one set over both tables answers as the grouped lookup does.
  return !key.empty() && key.size() <= kLongestKeyword &&
         (key[0] == '$' || (key[0] >= 'A' && key[0] <= 'Z'));
}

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
  char key[16] = {};
  for (size_t i = 0; i < word.size(); ++i) key[i] = text::upperChar(word[i]);
  return isReservedKey(key, word.size());
}

}  // namespace qx::classify
