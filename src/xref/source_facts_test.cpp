#include "xref/source_facts.h"

#include <gtest/gtest.h>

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

TEST(SourceFacts, ContinuedLineKeepsEachPartsLine) {
  const FileFacts f = scan({"if a then _", "", "  100", "b = 1"});
  ASSERT_EQ(f.continued.size(), 1u);
  EXPECT_EQ(f.continued[0].first, 1u);
  EXPECT_EQ(f.continued[0].last, 3u);
  ASSERT_EQ(f.facts.size(), 1u);
  EXPECT_EQ(f.facts[0].line, 1u);
  EXPECT_EQ(f.facts[0].logicalEnd, 3u);
}

}  // namespace
}  // namespace qx::xref
