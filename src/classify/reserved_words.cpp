#include "classify/reserved_words.h"

#include <algorithm>

#include "scan/basic_text.h"

namespace qx::classify {

namespace {

constexpr auto kAllKeywords = [] {
  std::array<std::string_view, coreKeywords.size() + extendedKeywords.size()> all{};
  auto end = std::copy(coreKeywords.begin(), coreKeywords.end(), all.begin());
  std::copy(extendedKeywords.begin(), extendedKeywords.end(), end);
  std::sort(all.begin(), all.end());
  return all;
}();

constexpr bool keysFitTheirGroups() {
  for (std::string_view key : kAllKeywords) {
    if (key.empty() || key.size() > kLongestKeyword) return false;
    char c = key[0];
    if (!(c == '$' || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}
static_assert(keysFitTheirGroups());

}  // namespace

bool isReservedWord(std::string_view word) {
  if (word.size() >= 2 && word.substr(word.size() - 2) == "()") word.remove_suffix(2);
  if (word.empty() || word.size() > kLongestKeyword) return false;
  char key[kLongestKeyword];
  for (size_t i = 0; i < word.size(); ++i) key[i] = scan::upperChar(word[i]);
  return std::binary_search(kAllKeywords.begin(), kAllKeywords.end(),
                            std::string_view(key, word.size()));
}

std::string dropReservedWord(std::string_view word) {
  return isReservedWord(word) ? std::string() : std::string(word);
}

}  // namespace qx::classify
