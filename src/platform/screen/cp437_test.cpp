/*
 * Checks single glyphs, then whole strings through both UTF-8 conversions, which differ in what
 * they do with codes below 128.
 */
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

namespace qx::platform {
namespace {

TEST(Cp437, MapsRulesLettersAndControls) {
  EXPECT_EQ(cp437Glyph('A'), U'A');
  EXPECT_EQ(cp437Glyph(196), U'\u2500');
  EXPECT_EQ(cp437Glyph(197), U'\u253C');
  EXPECT_EQ(cp437Glyph(238), U'\u03B5');
  EXPECT_EQ(cp437Glyph(240), U'\u2261');
  EXPECT_EQ(cp437Glyph(246), U'\u00F7');
  EXPECT_EQ(cp437Glyph(132), U'\u00E4');
  EXPECT_EQ(cp437Glyph(255), U'\u00A0');
  EXPECT_EQ(cp437Glyph(1), U'\u263A');
  EXPECT_EQ(cp437ToUtf8("a\xc4\r\n", true), "a\u2500\r\n");
  // Without keepLineEnds even a form feed turns into its glyph.
  EXPECT_EQ(cp437ToUtf8("\f", false), "\u2640");
}

// A printer stream for this machine changes only the codes 128-255; control codes stay.
TEST(Cp437, PrinterTextConvertsOnlyTheHighHalf) {
  // Built byte by byte because the first byte is 0, which would end a C string.
  std::string low, high;
  for (int b = 0; b < 128; ++b) low += static_cast<char>(b);
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  EXPECT_EQ(cp437HighToUtf8(low), low);
  // The high half holds no line ends, so the flag makes no difference here.
  EXPECT_EQ(cp437HighToUtf8(high), cp437ToUtf8(high, false));
  EXPECT_EQ(cp437HighToUtf8("\x11\r\f\xc4\n"), "\x11\r\f\u2500\n");
}

}  // namespace
}  // namespace qx::platform
