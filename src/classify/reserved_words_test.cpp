/*
 * Checks the two keyword tables and the lookup over them from both sides. The tables are compared
 * with counts by first character and with the separately written lists of testing_keywords.h;
 * isReservedWord is asked about those same lists and about words that only come near a key. The
 * table checks ignore order, so entries may be rearranged within a table without breaking them.
 */
#include "classify/reserved_words.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "classify/testing_keywords.h"

namespace qx::classify {
namespace {

using testing::kCoreKeys;
using testing::kExtendedKeys;

template <size_t N>
std::map<char, int> groupSizes(const std::array<std::string_view, N>& table) {
  std::map<char, int> sizes;
  // A key that starts with anything but a capital counts under '$', so $INCLUDE adds to '$' and
  // CHR$ to 'C'. Keys must not be empty, because key[0] is read unchecked.
  for (std::string_view key : table) ++sizes[key[0] >= 'A' && key[0] <= 'Z' ? key[0] : '$'];
  return sizes;
}

TEST(ReservedWords, TablesHoldTheirKeysByGroup) {
  EXPECT_EQ(coreKeywords.size(), 244u);
  EXPECT_EQ(extendedKeywords.size(), 78u);
  std::map<char, int> core = {{'$', 15}, {'A', 8},  {'B', 6}, {'C', 26}, {'D', 15}, {'E', 19},
                              {'F', 7},  {'G', 4},  {'H', 1}, {'I', 14}, {'K', 2},  {'L', 18},
                              {'M', 11}, {'N', 3},  {'O', 8}, {'P', 14}, {'R', 14}, {'S', 24},
                              {'T', 8},  {'U', 15}, {'V', 5}, {'W', 6},  {'X', 1}};
  std::map<char, int> extended = {{'$', 9}, {'A', 5}, {'C', 11}, {'D', 8}, {'E', 3}, {'F', 5},
                                  {'I', 2}, {'L', 2}, {'M', 11}, {'P', 7}, {'R', 5}, {'S', 4},
                                  {'T', 2}, {'U', 2}, {'V', 1},  {'W', 1}};
  EXPECT_EQ(groupSizes(coreKeywords), core);
  EXPECT_EQ(groupSizes(extendedKeywords), extended);
}

// One trailing "()" does not hide a key, so Left$() is reserved, but PRINT()() is not. A type sign
// is part of the key: Max% is one, Max& is not.
TEST(ReservedWords, DropsWholeKeysOfEitherTable) {
  struct Case {
    std::string_view word;
    bool reserved;
  } cases[] = {
      {"left$", true},       {"Left$()", true},    {"LeftMargin", false},
      {"Max%", true},        {"Max&", false},      {"FnArea()", false},
      {"fn", true},          {"$INCLUDE", true},   {"$include \"A\"", false},
      {"%Limit", false},     {"9Lives", false},    {"DEFDBL", true},
      {"defdbl()", true},    {"$COM1", true},      {"$COM", true},
      {"$com2()", true},     {"TAGARRAY", true},   {"INTERRUPT", true},
      {"INTERRUPTS", false}, {"PRINT()()", false}, {"PRIN", false},
      {"PRINTX", false},     {"A$", false},        {"", false},
      {"Usr9", true},        {"XOR", true},        {"J", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isReservedWord(c.word), c.reserved) << c.word;
  }
}

// A multiset keeps repeats, so a key entered twice in one table fails here. DEFDBL stands in both
// lists, which passes because each table has its own comparison.
TEST(ReservedWords, TablesHoldExactlyTheKeys) {
  using Keys = std::multiset<std::string_view>;
  EXPECT_EQ(Keys(coreKeywords.begin(), coreKeywords.end()),
            Keys(std::begin(kCoreKeys), std::end(kCoreKeys)));
  EXPECT_EQ(Keys(extendedKeywords.begin(), extendedKeywords.end()),
            Keys(std::begin(kExtendedKeys), std::end(kExtendedKeys)));
}

TEST(ReservedWords, EveryKeyIsFoundInAnyCase) {
  auto lower = [](std::string_view k) {
    std::string s(k);
    // Adding 32 to capitals alone leaves $, % and digits as they are: CHR$ becomes chr$.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  for (std::string_view k : kCoreKeys) {
    EXPECT_TRUE(isReservedWord(k)) << k;
    EXPECT_TRUE(isReservedWord(lower(k) + "()")) << k;
  }
  for (std::string_view k : kExtendedKeys) {
    EXPECT_TRUE(isReservedWord(k)) << k;
    EXPECT_TRUE(isReservedWord(lower(k))) << k;
  }
}

}  // namespace
}  // namespace qx::classify
