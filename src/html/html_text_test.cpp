/*
 * Pins the exact output of appendText, appendIdPart and safeFileName, and the lines that
 * splitPhysicalLines finds when line ends are mixed.
 */
#include "html/html_text.h"

#include <gtest/gtest.h>

#include "html/physical_lines.h"

namespace qx::html {
namespace {

TEST(HtmlText, MarkupIsEscapedAndCodePage437Decoded) {
  std::string out;
  // The last four bytes cover a letter of two UTF-8 bytes twice, then a control code and 0x7F,
  // which both become three-byte glyphs.
  appendText(out, "<a href=\"x\">&'\t\x82\xE1\x01\x7F");
  EXPECT_EQ(out, "&lt;a href=&quot;x&quot;&gt;&amp;&#39;\t\xC3\xA9\xC3\x9F\xE2\x98\xBA\xE2\x8C\x82");
}

TEST(HtmlText, IdsKeepDistinctNamesDistinct) {
  // A literal "_" is itself escaped, so "A$" and "A_24" cannot meet.
  const std::pair<std::string, std::string> cases[] = {
      {"A$", "A_24"}, {"A_24", "A_5F24"}, {"%MAX", "_25MAX"}, {"X\x82", "X_82"}, {"T()", "T_28_29"}};
  for (const auto& [name, id] : cases) {
    std::string out;
    appendIdPart(out, name);
    EXPECT_EQ(out, id) << name;
  }
  EXPECT_EQ(safeFileName("MAIN.BAS"), "MAIN.BAS");
  // The five bytes from '<' to '/' give five underscores; the dots stay, since they are not in
  // front.
  EXPECT_EQ(safeFileName("A&B<\"'>/..\\X.BAS"), "A_B_____.._X.BAS");
  EXPECT_EQ(safeFileName(".HIDDEN"), "_.HIDDEN");
}

TEST(PhysicalLines, LineEndsAsThePassCountsThem) {
  using Lines = std::vector<std::string_view>;
  // CR LF is one line end, while LF or CR alone is one each. A line end at the very end opens no
  // further line, and 0x1A ends the text wherever it stands. The literal is split after \x1a
  // because the C would otherwise be read as another hex digit.
  const std::pair<std::string, Lines> cases[] = {
      {"A\r\nB\nC\rD", {"A", "B", "C", "D"}},
      {"A\n\n\r\n\rB\r\n", {"A", "", "", "", "B"}},
      {"A\r\nB\x1a" "C\r\n", {"A", "B"}},
      {"\x1a" "A", {}},
      {"", {}},
      {"\n", {""}},
      {"A\r", {"A"}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(splitPhysicalLines(bytes), lines) << bytes;
    // In pieces of one to four bytes, each cut after a LF: the same lines.
    for (std::size_t piece = 1; piece <= 4; ++piece)
      EXPECT_EQ(splitPhysicalLines(bytes, 3, piece), lines) << bytes << " in pieces of " << piece;
  }
}

}  // namespace
}  // namespace qx::html
