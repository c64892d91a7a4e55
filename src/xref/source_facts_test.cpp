#include "xref/source_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::xref {
namespace {

FileFacts scan(std::initializer_list<std::string_view> lines) {
  SourceFactsScanner s;
  std::uint32_t n = 0;
  for (std::string_view line : lines) s.physicalLine(line, ++n);
  return s.take();
}

// Lines are told apart before they are upper-cased: a fact written in any case, or standing
// at a line's very start or end, must still be found, and a near miss found nowhere.
TEST(SourceFacts, FactsInAnyCaseAtAnyPlaceOfTheLine) {
  struct Case {
    std::string_view line;
    FactKind kind;
    std::string_view name;
  } cases[] = {
      {"if a then 100", FactKind::thenBranch, "100"},
      {"IF A THEN 10 eLsE 20", FactKind::thenBranch, "10"},
      {"x=1:Restore 300", FactKind::restoreBranch, "300"},
      {"rUn 40", FactKind::runBranch, "40"},
      {"%max=3", FactKind::constantDef, "%MAX"},
      {"a=1: %Big = 2", FactKind::constantDef, "%BIG"},
      {"defint a-z", FactKind::typeLetter, "A"},
      {"declare sub Draw(x)", FactKind::declaration, "DRAW"},
      {"top: print 1", FactKind::labelDef, "TOP"},
  };
  for (const Case& c : cases) {
    const FileFacts f = scan({c.line});
    ASSERT_FALSE(f.facts.empty()) << c.line;
    EXPECT_EQ(f.facts.front().kind, c.kind) << c.line;
    EXPECT_EQ(f.facts.front().name, c.name) << c.line;
  }
  for (std::string_view line : {"print \"then 100\"", "a% = 1", "x = 1 ' goto then 10",
                                "dif = the + ru"})
    EXPECT_TRUE(scan({line}).facts.empty()) << line;
}

// Long lines are told sixteen bytes at a step: a word or a constant at any place of a block,
// of the last one or across two, is still seen; a suffix "%" is not a constant.
TEST(SourceFacts, FactsAtEveryPlaceOfALongLine) {
  for (size_t k = 1; k < 40; ++k) {
    const std::string pad(k, 'x');
    const FileFacts then = scan({pad + " tHeN 100"});
    ASSERT_EQ(then.facts.size(), 1u) << k;
    EXPECT_EQ(then.facts[0].kind, FactKind::thenBranch) << k;
    const FileFacts constant = scan({pad + " :%C = 1"});
    ASSERT_EQ(constant.facts.size(), 1u) << k;
    EXPECT_EQ(constant.facts[0].name, "%C") << k;
    EXPECT_TRUE(scan({pad + "% = 1"}).facts.empty()) << k;
    EXPECT_TRUE(scan({pad + " = 1 + th"}).facts.empty()) << k;
  }
}

TEST(SourceFacts, ContinuedLineKeepsEachPartsLine) {
  const FileFacts f = scan({"if a then _", "", "  100", "b = 1"});
  ASSERT_EQ(f.continued.size(), 1u);
  EXPECT_EQ(f.continued[0].first, 1u);
  EXPECT_EQ(f.continued[0].last, 3u);
  ASSERT_EQ(f.facts.size(), 1u);
  EXPECT_EQ(f.facts[0].line, 1u);
  EXPECT_EQ(f.facts[0].logicalEnd, 3u);
}

// The facts as one text, to compare whole results.
std::string shown(const FileFacts& f) {
  std::string out;
  for (const Fact& x : f.facts)
    out += std::to_string(static_cast<int>(x.kind)) + " " + std::to_string(x.line) + "-" +
           std::to_string(x.logicalEnd) + " " + x.name + " " + x.written + "\n";
  for (const ContinuedLine& c : f.continued) {
    out += "continued " + std::to_string(c.first) + "-" + std::to_string(c.last);
    for (const std::string& t : c.texts) out += " [" + t + "]";
    out += "\n";
  }
  return out;
}

FileFacts inPieces(const std::vector<std::string>& lines, unsigned scanners, size_t pieceBytes) {
  size_t at = 0;
  return scanInPieces(
      [&](std::string_view& line) {
        if (at == lines.size()) return false;
        line = lines[at++];
        return true;
      },
      scanners, pieceBytes);
}

// Pieces of a few bytes cut the file at nearly every line: a continuation (over blank lines
// and comments too) must never be split, and the facts come back in the lines' order.
TEST(SourceFacts, PiecesOnThreadsGiveTheFactsOfOneScanner) {
  const std::vector<std::string> pattern = {
      "10 IF A THEN 100 ELSE 200",
      "X = 1 + _",
      "",
      "   ' a comment _",
      "  Y + %C",
      "%C = 3 : RESTORE 10",
      "' only a comment _",
      "TOP: RUN 20",
      "DECLARE SUB P(A) _ ",
      "\t_",
      "  \t",
      "GOSUB 30",
      "ON X GOTO 1, _",
      "2",
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.insert(lines.end(), pattern.begin(), pattern.end());
  lines.push_back("Z = _");  // a continuation the file's end gives up
  const std::string whole = shown(inPieces(lines, 0, 0));
  ASSERT_NE(whole.find("continued"), std::string::npos);
  for (unsigned scanners : {1u, 2u, 3u})
    for (size_t bytes : {size_t{1}, size_t{40}, size_t{1} << 20})
      EXPECT_EQ(shown(inPieces(lines, scanners, bytes)), whole) << scanners << " " << bytes;
}

}  // namespace
}  // namespace qx::xref
