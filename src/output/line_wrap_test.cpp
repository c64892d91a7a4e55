#include "output/line_wrap.h"

#include <gtest/gtest.h>

#include "output/testing_port.h"

namespace qx::output {
namespace {

using Lines = std::vector<std::string>;

std::string pad(const std::string& piece, int width) {
  return piece + std::string(static_cast<std::size_t>(width - 1) - piece.size(), ' ') + "|";
}

TEST(LineWrap, WordEndingSoonAfterCutIsCompleted) {
  // 64 characters take us 6 into a name that ends at a blank.
  std::string head = std::string(58, 'a') + " " + "NAMEXY";  // 65 characters
  std::string row = head + "ZZZZZ" + " rest of it";
  testing::RecordingPort port;
  int count = wrapRow(row, 80, port);
  ASSERT_EQ(port.lines.size(), 2u);
  EXPECT_EQ(port.lines[0], pad(std::string(58, 'a') + " NAMEXYZZZZZ", 80));
  EXPECT_EQ(port.lines[0].size(), 80u);
  EXPECT_EQ(port.lines[0].substr(0, 70), row.substr(0, 70));
  EXPECT_EQ(port.lines[1], pad(" rest of it", 80));
  EXPECT_EQ(count, 3);
}

TEST(LineWrap, LongWordsAreCut) {
  struct Case {
    std::string row;
    Lines pieces;
  };
  const std::string noDelims(120, 'x');
  const std::string tail17 = std::string(63, 'y') + " " + std::string(17, 'z');  // 81 chars
  // Words of 14 and 15 characters after the cut, before a blank or at the end of the row.
  const std::string word14 =
      std::string(64, 'w') + std::string(14, 'v') + " " + std::string(20, 'u');
  const std::string word15 =
      std::string(64, 'w') + std::string(15, 'v') + " " + std::string(20, 'u');
  const std::string end14 = std::string(64, 'w') + std::string(14, 'v') + std::string(20, '.');
  const std::string last14 = std::string(128, 'w') + std::string(14, 'v');
  const std::string last15 = std::string(128, 'w') + std::string(15, 'v');
  const Case cases[] = {
      // The 56 characters left of the word are too many to move: cut at 64.
      {noDelims, {noDelims.substr(0, 64), noDelims.substr(64)}},
      // The 17-character word after the blank moves to the next piece with its blank.
      {tail17, {tail17.substr(0, 64), tail17.substr(64)}},
      {word14, {word14.substr(0, 78), word14.substr(78)}},
      {word15, {word15.substr(0, 64), word15.substr(64)}},
      {end14, {end14.substr(0, 78), end14.substr(78)}},
      {last14, {last14.substr(0, 64), last14.substr(64)}},
      {last15, {last15.substr(0, 64), last15.substr(64, 64), last15.substr(128)}},
  };
  for (const Case& c : cases) {
    testing::RecordingPort port;
    int count = wrapRow(c.row, 80, port);
    Lines expected;
    for (const auto& p : c.pieces) expected.push_back(pad(p, 80));
    EXPECT_EQ(port.lines, expected);
    EXPECT_EQ(count, static_cast<int>(c.pieces.size()) + 1);
  }
}

TEST(LineWrap, OnlyTheDelimitersEndTheCompletedWord) {
  // Written out, not taken from the product's constant: a delimiter lost there must show.
  const std::string delimiters = ":;,. +-><\"";
  const std::string others = "!#$%&'()*/=?@[\\]^_`{|}~09Az\t\xC4";
  for (char d : delimiters + others) {
    std::string row = std::string(64, 'a') + "bcd" + d + std::string(30, 'e');
    testing::RecordingPort port;
    wrapRow(row, 80, port);
    ASSERT_EQ(port.lines.size(), 2u) << d;
    if (delimiters.find(d) != std::string::npos) {
      // "bcd" completes the first piece; the second begins with the delimiter.
      EXPECT_EQ(port.lines[0], pad(std::string(64, 'a') + "bcd", 80)) << d;
      EXPECT_EQ(port.lines[1], pad(row.substr(67), 80)) << d;
    } else {
      // "bcd", the character and the e's are one word of 34: the piece is cut at 64.
      EXPECT_EQ(port.lines[0], pad(std::string(64, 'a'), 80)) << d;
      EXPECT_EQ(port.lines[1], pad(row.substr(64), 80)) << d;
    }
  }
}

TEST(LineWrap, NarrowPagesStillEnd) {
  for (int width : {1, 2, 16, 17}) {
    testing::RecordingPort port;
    int count = wrapRow(std::string(40, 'q'), width, port);
    EXPECT_EQ(count, static_cast<int>(port.lines.size()) + 1);
    std::string joined;
    for (const auto& l : port.lines) joined += l.substr(0, l.find_first_of(" |"));
    EXPECT_EQ(joined, std::string(40, 'q')) << width;
  }
}

TEST(LineWrap, HugeWordOnTheNarrowestPageIsCutIntoSingleCharacters) {
  // Looking for the end of the word through the whole rest at every piece made this take
  // minutes: a fuzzed source with one long name on a page one character wide.
  const std::string word(300000, 'w');
  testing::RecordingPort port;
  int count = wrapRow(word, 1, port);
  // The last 14 characters are a short word and complete the piece before them.
  ASSERT_EQ(port.lines.size(), word.size() - 14);
  EXPECT_EQ(port.lines.front(), "w|");
  EXPECT_EQ(port.lines.back(), std::string(15, 'w') + "|");
  EXPECT_EQ(count, static_cast<int>(port.lines.size()) + 1);
}

}  // namespace
}  // namespace qx::output
