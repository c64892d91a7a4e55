#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qx::text {
namespace {

TEST(TextHelpers, Trims) {
  struct Case {
    std::string_view text, left, both;
  } cases[] = {
      {"  A = 1  ", "A = 1  ", "A = 1"},
      {"X =", "X =", "X"},
      {"= = =  ", "= = =  ", ""},  // equals signs and blanks only
      {"A =B", "A =B", "A =B"},    // an equals sign followed by something stays
      {"A= = ", "A= = ", "A"},
      {"", "", ""},
      {"   ", "", ""},
      {"\tA\t", "\tA\t", "\tA\t"},  // only code 32 is a blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimLeft(c.text), c.left) << c.text;
    EXPECT_EQ(trimBoth(c.text), c.both) << c.text;
  }
}

TEST(TextHelpers, ReplaceAll) {
  struct Case {
    std::string_view text, search, replacement, result;
  } cases[] = {
      {"A(1)+B(2)", "(", " () ", "A () 1)+B () 2)"},  // inserted "(" is not searched again
      {"aaaa", "aa", "a", "aa"},                      // occurrences do not overlap
      {"x GOTO y GOTO", " GOTO ", ":GOTO ", "x:GOTO y GOTO"},
      {"abc", "", "z", "abc"},
      {"", "a", "b", ""},
      {"()()()", "()()", "()", "()()"},
      {" ()X() Y ()", " ()", "()", "()X() Y()"},  // a blank-led search at the very start

  };
  for (const auto& c : cases)
    EXPECT_EQ(replaceAll(c.text, c.search, c.replacement), c.result) << c.text;
}

// The block search against the library's, where the blocks and the overlapping last one
// meet: every length to three blocks, the wanted byte at each place or nowhere, each start.
// The text sits inside a larger buffer whose other bytes are all the wanted one, so a read
// outside the text shows as a wrong answer.
TEST(TextHelpers, FindByteMatchesFind) {
  std::string buffer(80, ':');
  for (size_t n = 0; n <= 48; ++n) {
    for (size_t at = 0; at <= n; ++at) {  // at == n: not in the text
      std::fill(buffer.begin() + 16, buffer.begin() + 16 + static_cast<long>(n), 'x');
      if (at < n) buffer[16 + at] = ':';
      if (at + 5 < n) buffer[16 + at + 5] = ':';  // a second one, found from past the first
      const std::string_view text(buffer.data() + 16, n);
      for (size_t from = 0; from <= n + 1; ++from)
        ASSERT_EQ(findByte(text, ':', from), text.find(':', from))
            << "n=" << n << " at=" << at << " from=" << from;
    }
  }
}

}  // namespace
}  // namespace qx::text
