#include "text/byte_sweeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/basic_text.h"

namespace qx::text {
namespace {

// What the sweeps find, byte by byte.
LineBytes slowly(std::string_view t) {
  LineBytes b;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto u = static_cast<unsigned char>(t[i]);
    b.controlOrHigh |= u < 32 || u >= 127;
    b.quote |= u == '"';
    b.apostrophe |= u == '\'';
    b.colon |= u == ':';
    b.blankThenEgcr |= i + 1 < t.size() && u == ' ' &&
                       (t[i + 1] == 'E' || t[i + 1] == 'G' || t[i + 1] == 'C' || t[i + 1] == 'R');
    b.dollarThenI |= i + 1 < t.size() && u == '$' && (t[i + 1] == 'I' || t[i + 1] == 'i');
  }
  return b;
}

bool same(const LineBytes& a, const LineBytes& b) {
  return a.controlOrHigh == b.controlOrHigh && a.quote == b.quote && a.apostrophe == b.apostrophe &&
         a.colon == b.colon && a.blankThenEgcr == b.blankThenEgcr && a.dollarThenI == b.dollarThenI;
}

// Every length around the sixteen-byte steps, each telling byte at every place, and the
// padding full of them: only the text counts.
TEST(ByteSweeps, FindWhatTheBytesHoldWhereverTheyStand) {
  const std::string pieces[] = {"\"",   "'",    ":",    " G", " C", " R", " E", " A", " e",
                                "\x01", "\x7F", "\xC4", "G",  "$I", "$i", "$",  "$J"};
  for (size_t length = 0; length <= 40; ++length) {
    for (const std::string& piece : pieces) {
      for (size_t at = 0; at + piece.size() <= length; ++at) {
        std::string text(length, 'a');
        text.replace(at, piece.size(), piece);
        const std::string padded = text + "I\" ':\x01 G\" ':\x01 $I";  // 16 bytes
        const std::string_view view = std::string_view(padded).substr(0, length);
        const LineBytes expected = slowly(text);
        EXPECT_TRUE(same(lineBytes(view), expected)) << length << " " << at << " " << piece;
        EXPECT_EQ(findBlankThenEgcr(text) != std::string_view::npos, expected.blankThenEgcr)
            << length << " " << at << " " << piece;
      }
    }
  }
}

// Every length around the steps, a TAB at every place or none; the copy's room holds TABs,
// which are not the text's.
TEST(ByteSweeps, CopiesTheTextTellingATab) {
  for (size_t length = 0; length <= 50; ++length) {
    for (size_t tab = 0; tab <= length; ++tab) {  // tab == length: none
      std::string text(length, 'x');
      for (size_t i = 0; i < length; i += 3) text[i] = ' ';
      if (tab < length) text[tab] = '\t';
      std::string copy(length + 16, '\t');
      EXPECT_EQ(copyFindingTab(text, copy.data()), tab < length) << length << " " << tab;
      EXPECT_EQ(copy.substr(0, length), text) << length << " " << tab;
    }
  }
}

TEST(ByteSweeps, FindsEachBlankThenEgcrInTurn) {
  const std::string text = "A GOTO B xC" + std::string(20, 'x') + " RETURN ELSE";
  std::vector<size_t> found;
  for (size_t at = findBlankThenEgcr(text); at != std::string_view::npos;
       at = findBlankThenEgcr(text, at + 1))
    found.push_back(at);
  EXPECT_EQ(found, (std::vector<size_t>{1, 31, 38}));

  // From every place of lines of every length around the steps, as a byte search finds it.
  for (size_t length = 0; length <= 50; ++length) {
    std::string line(length, 'x');
    for (size_t at = 0; at < length; at += 7) line[at] = ' ';
    for (size_t at = 1; at < length; at += 5) line[at] = "CRE"[at % 3];
    const std::string padded = line + " G G G G G G G G ";
    for (size_t from = 0; from <= length; ++from) {
      size_t expected = std::string_view::npos;
      for (size_t i = from; i + 1 < length && expected == std::string_view::npos; ++i)
        if (line[i] == ' ' && (line[i + 1] == 'C' || line[i + 1] == 'R' || line[i + 1] == 'E'))
          expected = i;
      EXPECT_EQ(findBlankThenEgcr(std::string_view(padded).substr(0, length), from), expected)
          << length << " " << from;
    }
    // The one sweep gives every place the search gives, in order, and stops when told.
    std::vector<size_t> searched, swept, firstTwo;
    for (size_t at = findBlankThenEgcr(line); at != std::string_view::npos;
         at = findBlankThenEgcr(line, at + 1))
      searched.push_back(at);
    const std::string_view view = std::string_view(padded).substr(0, length);
    forEachBlankThenEgcr(view, [&](size_t at) {
      swept.push_back(at);
      return true;
    });
    forEachBlankThenEgcr(view, [&](size_t at) {
      firstTwo.push_back(at);
      return firstTwo.size() < 2;
    });
    EXPECT_EQ(swept, searched) << length;
    searched.resize(std::min<size_t>(searched.size(), 2));
    EXPECT_EQ(firstTwo, searched) << length;
  }
}

// The statement's copy agrees with toUpper at every length and place, the code page's letters
// and the literal's mask included; what stands after the text is never taken for it.
TEST(ByteSweeps, UpperCasesTheTextAsToUpperDoes) {
  const std::string pieces[] = {"a", "z", "`", "{", "\x84", "\x87", "\xC4", "@", "[", "Q"};
  for (size_t length = 0; length <= 40; ++length) {
    for (const std::string& piece : pieces) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'm');
        text[at] = piece[0];
        const std::string padded = text + std::string(16, '\x84');
        std::string out(length + 16, '?');
        upperCaseText(std::string_view(padded).substr(0, length), out.data());
        EXPECT_EQ(out.substr(0, length), toUpper(text)) << length << " " << at << " " << piece;
      }
    }
  }
}

// Every length around the sixteen-byte steps, a code to blank at each place among letters and
// the other codes that stand at the edges (31, 32, 126, 127, 255); the padding, full of codes,
// must keep them.
TEST(ByteSweeps, BlanksControlCodesInTheTextOnly) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      std::string text(length, 'a');
      for (size_t i = 0; i < length; i += 7) text[i] = "\x1F ~\x7F\xFF"[i / 7 % 5];
      if (at < length) text[at] = '\r';
      std::string buffer = text + std::string(16, '\x01');
      blankControlCodes(buffer.data(), length);
      std::string expected = text;
      for (char& c : expected)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = ' ';
      ASSERT_EQ(buffer, expected + std::string(16, '\x01')) << "length=" << length << " at=" << at;
    }
  }
}

// The leading blanks and TABs, one block or more, the first other byte at every place, a TAB
// before it or only after it.
TEST(ByteSweeps, CountsTheLeadingBlanksAndTabs) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t lead = 0; lead <= length; ++lead) {
      for (int tabAt : {-1, 0, 15, 16, 33}) {
        std::string text(length, 'X');
        for (size_t i = 0; i < lead; ++i) text[i] = ' ';
        if (tabAt >= 0 && static_cast<size_t>(tabAt) < length) text[tabAt] = '\t';
        size_t expectedLead = 0;
        bool expectedTab = false;
        while (expectedLead < length && (text[expectedLead] == ' ' || text[expectedLead] == '\t'))
          expectedTab |= text[expectedLead++] == '\t';
        bool tab = false;
        ASSERT_EQ(leadingBlanks(text, tab), expectedLead) << length << " " << lead << " " << tabAt;
        ASSERT_EQ(tab, expectedTab) << length << " " << lead << " " << tabAt;
      }
    }
  }
}

// The digits' neighbours in the code table and the bytes that differ from a digit in the
// top bit only, at every place of the word.
TEST(ByteSweeps, CountsTheLeadingDigitsOfAWord) {
  const char others[] = {'/', ':', ' ', '\0', 'a', '\x80', '\xB0', '\xB9', '\xFF', 'p', 'y'};
  for (size_t at = 0; at <= 8; ++at) {
    for (char other : others) {
      std::string word = "01234567";
      for (size_t i = 0; i < 8; ++i) word[i] = static_cast<char>('0' + (i * 7 + at) % 10);
      if (at < 8) word[at] = other;
      EXPECT_EQ(leadingDigits8(word.data()), at) << at << " " << static_cast<int>(other);
    }
  }
}

}  // namespace
}  // namespace qx::text
