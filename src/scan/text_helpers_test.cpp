#include "scan/text_helpers.h"

#include <gtest/gtest.h>

namespace qx::scan {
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

}  // namespace
}  // namespace qx::scan
