#include "xref/analysis.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qx::xref {
namespace {

std::map<std::string, std::vector<Position>> variableUses(const CrossReference& x) {
  std::map<std::string, std::vector<Position>> uses;
  for (const Symbol& s : x.symbols)
    if (s.kind == SymbolKind::variable)
      uses[std::string(s.name)] = std::vector<Position>(s.uses.begin(), s.uses.end());
  return uses;
}

// The variables' table finds a name by its hash first: names that share a hash, and a table
// that grows while a batch of records waits, must still give each name its own uses in order.
TEST(AnalysisRecords, EveryVariableKeepsItsOwnUsesInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int rounds;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 20000; ++i) many.push_back("N" + std::to_string(i) + "$");
  // The first two share their 32-bit hash, as do the next two.
  const Case cases[] = {
      {"names of one hash", {"V120197%", "V148429%", "V73362%", "V160244%"}, 40},
      {"a table grown many times", many, 3},
  };
  for (const Case& c : cases) {
    Analysis a({{"A.BAS", "", -1, 0}});
    std::map<std::string, std::vector<Position>> expected;
    std::uint32_t line = 0;
    for (int r = 0; r < c.rounds; ++r)
      for (const std::string& n : c.names) {
        a.record(n, {}, {0, ++line});
        expected[n].push_back({0, line});
      }
    EXPECT_EQ(variableUses(a.finish()), expected) << c.what;
  }
}

}  // namespace
}  // namespace qx::xref
