#include "scan/line_markers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "classify/record_item.h"
#include "classify/testing_item_sink.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;

TEST(LineNumber, RecordsTheMarkerAndTakesTheDigitsOff) {
  struct Case {
    std::string_view line, rest;
    const char* marker;
  } cases[] = {
      {"100 PRINT X", " PRINT X", "LINE# ( 100)"},
      {"100", "", "LINE# ( 100)"},
      {"00100 PRINT X", "00 PRINT X", "LINE# ( 100)"},  // only as many as " 100" has digits
      {"0 PRINT X", "0 PRINT X", nullptr},
      {"PRINT X", "PRINT X", nullptr},
      {"&H10 X", "&H10 X", nullptr},
      {"10PRINT", "PRINT", "LINE# ( 10)"},
      {"1.5 X", " X", "LINE# ( 1.5)"},
      {"-5 X", "5 X", "LINE# (-5)"},  // the sign takes the blank's place
      {"1E2 X", " X", "LINE# ( 100)"},
      {"1E5", "", "LINE# ( 100000)"},  // more digits written than the line has
      {"123456789012345 X", " X", "LINE# ( 123456789012345)"},
      {"1234567890123456 X", "", "LINE# ( 1.23456789012346E+15)"},
      {"12.", ".", "LINE# ( 12)"},
      {"7E", "E", "LINE# ( 7)"},
      {"+7 X", "7 X", "LINE# ( 7)"},
      // around the eight digits told at once
      {"1234567X", "X", "LINE# ( 1234567)"},
      {"12345678", "", "LINE# ( 12345678)"},
      {"12345678 X", " X", "LINE# ( 12345678)"},
      {"123456789.5 X", " X", "LINE# ( 123456789.5)"},
      {"00000000100 X", "00000100 X", "LINE# ( 100)"},
  };
  for (const auto& c : cases) {
    classify::RecordingSink sink;
    EXPECT_EQ(takeLineNumber(c.line, sink), c.rest) << c.line;
    EXPECT_EQ(sink.records, c.marker ? Strings{c.marker} : Strings{}) << c.line;
    // The usual number skips recordItem: its one cell is what recordItem would give.
    classify::RecordingSink expected;
    if (c.marker) {
      std::string text = "line" + std::string(c.marker).substr(4);
      classify::recordItem(text, expected);
    }
    EXPECT_EQ(sink.cells, expected.cells) << c.line;
  }
}

TEST(LabelLine, IsANameAndAColonWithoutBlanks) {
  struct Case {
    std::string_view line;
    const char* marker;
  } cases[] = {
      {"Start:", "LABEL (START:)"}, {"ELSE:", "LABEL (ELSE:)"},  // keywords are not known here
      {"Start: X = 1", nullptr},    {"Start", nullptr},         {"A:B:", "LABEL (A:B:)"},
  };
  const std::string longLine = std::string(200, 'n') + ":";
  for (const auto& c : cases) {
    classify::RecordingSink sink;
    EXPECT_EQ(recordLabelLine(c.line, sink), c.marker != nullptr) << c.line;
    EXPECT_EQ(sink.records, c.marker ? Strings{c.marker} : Strings{}) << c.line;
  }
  // The marker skips recordItem: its one cell is what recordItem would give, short or long.
  for (std::string_view line : {std::string_view("caf\x82:"), std::string_view(longLine)}) {
    classify::RecordingSink sink, expected;
    std::string marker = "label (" + std::string(line) + ")";
    classify::recordItem(marker, expected);
    EXPECT_TRUE(recordLabelLine(line, sink));
    EXPECT_EQ(sink.cells, expected.cells);
    EXPECT_EQ(sink.records, expected.records);
  }
}

TEST(SplitBranchKeywords, OnlyUpperCaseBetweenBlanks) {
  struct Case {
    std::string_view line, result;
  } cases[] = {
      {"IF A THEN GOTO 100 ELSE GOSUB 200", "IF A THEN:GOTO 100:ELSE:GOSUB 200"},
      {"IF X THEN GOTO 640 ELSE TUR=0", "IF X THEN:GOTO 640:ELSE TUR=0"},
      {"IF A THEN CALL P ELSE B", "IF A THEN:CALL P:ELSE B"},
      {"A ELSE ELSE B", "A:ELSE ELSE B"},  // the first match took the blank the second needed
      {"IF A THEN GOTO 1 ELSE", "IF A THEN:GOTO 1 ELSE"},  // no blank after it
      {"IF A THEN GOTO 1 else B", "IF A THEN:GOTO 1 else B"},
      {"IF A THEN B Else GOTO 2", "IF A THEN B Else:GOTO 2"},
      {"IF A THEN RETURN", "IF A THEN RETURN"},
      {"if a then goto 100", "if a then goto 100"},
      {"ON X GOSUB 10, 20", "ON X:GOSUB 10, 20"},
      {"GOTO 10", "GOTO 10"},
      {"IF E THEN RESUME NEXT", "IF E THEN:RESUME NEXT"},
      {"X CALL Y RETURN Z", "X:CALL Y:RETURN Z"},
      // A blank ends one match and cannot begin the next; an earlier keyword's colon
      // takes the blank a later one needed.
      {"X GOTO GOTO 1 GOTO 2", "X:GOTO GOTO 1:GOTO 2"},
      {"A CALL GOTO 1", "A CALL:GOTO 1"},
      {"PRINT \" GOTO \"", "PRINT \":GOTO \""},  // literals are not protected
  };
  for (const auto& c : cases) {
    std::string line(c.line);
    splitBranchKeywords(line);
    EXPECT_EQ(line, c.result);
    // the test that spares most lines the split agrees with it
    EXPECT_EQ(hasBranchKeyword(c.line), c.line != c.result) << c.line;
    std::string inPlace(c.line);
    EXPECT_EQ(splitBranchKeywordsIn(inPlace.data(), inPlace.size()), c.line != c.result);
    EXPECT_EQ(inPlace, c.result);
  }
  for (std::string_view line :
       {"X COLOR 1 CALLS RETURNS GOTOX", "X =CALL Y", " GOTO", "X ELSEIF Y EXIT", "X ELSE"})
    EXPECT_FALSE(hasBranchKeyword(line)) << line;
}

// The split where the line stands replays the passes from the matches it found at first:
// on lines crowded with keywords that share their blanks (more matches than it holds, too) it
// must give what the passes give.
TEST(SplitBranchKeywords, InPlaceGivesWhatThePassesGive) {
  const std::string_view pieces[] = {" ELSE", " GOTO", " GOSUB", " CALL", " RETURN", " RESUME",
                                     " ", "X", ":", " E", "ELSE"};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const unsigned count = round % 10 == 0 ? 200 : next() % 12;
    for (unsigned i = 0; i < count; ++i) line += pieces[next() % std::size(pieces)];
    std::string passes = line, inPlace = line;
    splitBranchKeywords(passes);
    EXPECT_EQ(splitBranchKeywordsIn(inPlace.data(), inPlace.size()), passes != line) << line;
    EXPECT_EQ(inPlace, passes) << line;
  }
}

}  // namespace
}  // namespace qx::scan
