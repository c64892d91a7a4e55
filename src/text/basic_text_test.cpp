/*
 * Checks the number and case conversions against tables of inputs and expected results, chosen
 * around the limits where the code changes its method. The cases share no state, and each table
 * loop prints the failing input.
 */
#include "text/basic_text.h"

#include <gtest/gtest.h>

namespace qx::text {
namespace {

// The rows sit on both sides of the switch to E notation, at 1E+15 and below .0001; 1e15 + 2 loses
// its last digit because only 15 are kept.
TEST(BasicText, StrNumberWritesAsStrDollar) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {10, " 10"},
      {-3, "-3"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {100, " 100"},
      {1e15, " 1E+15"},
      {1e-5, " 1E-05"},
      {0.0001, " .0001"},
      {123456789012345, " 123456789012345"},
      {1234567890123456, " 1.23456789012346E+15"},
      {7, " 7"},
      {2.5e20, " 2.5E+20"},
      // whole numbers up to the last one written without an exponent, either sign
      {-0.0, " 0"},
      {1, " 1"},
      {-1, "-1"},
      {200000, " 200000"},
      {-65536, "-65536"},
      {1e14, " 100000000000000"},
      {999999999999999, " 999999999999999"},
      {-999999999999999, "-999999999999999"},
      {-1e15, "-1E+15"},
      {4e15, " 4E+15"},
      {1e15 + 2, " 1E+15"},
      {12345.5, " 12345.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(strNumber(c.value), c.text) << c.value;
}

TEST(BasicText, ValReadsAsBasic) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"100 PRINT", 100}, {"00100", 100}, {"-5x", -5}, {"1.5E2", 150}, {"1d3", 1000},
      {"1E", 1},          {"abc", 0},     {"", 0},     {".5", 0.5},    {"&H10", 0},
      {"1e999", 0},       {"12 3", 12},   {"+7", 7},   {"66.9", 66.9},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << c.text;
}

TEST(BasicText, CaseMappingCoversCodePageLetters) {
  // The first eight bytes and the three left over both hold accented letters, so neither group can
  // take the eight-byte path.
  EXPECT_EQ(toUpper("abc\x84\x94\x81\x82\xa4\x86\x87z"), "ABC\x8e\x99\x9a\x90\xa5\x8f\x80Z");
  // "{" directly follows "z" and must not change; code E1 is in neither table.
  EXPECT_EQ(toUpper("\xe1{}"), "\xe1{}");
}

TEST(BasicText, RoundsHalfToEven) {
  EXPECT_EQ(roundHalfEven(80.5), 80);
  EXPECT_EQ(roundHalfEven(81.5), 82);
  EXPECT_EQ(roundHalfEven(88.0), 88);
  // Of the neighbours -3 and -2, the even one wins.
  EXPECT_EQ(roundHalfEven(-2.5), -2);
}

}  // namespace
}  // namespace qx::text
