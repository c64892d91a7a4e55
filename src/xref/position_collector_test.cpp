#include "xref/position_collector.h"

#include <gtest/gtest.h>

namespace qx::xref {
namespace {

// MAIN.BAS: 5 lines, an include at its line 2 (A.INC, 3 lines, which includes B.INC at its
// line 1: 2 lines) and an empty include at its line 4.
TEST(PositionCollector, PassLinesBecomeFileLinesThroughNestedIncludes) {
  PositionCollector c;
  c.fileOpened("MAIN.BAS", 0);
  c.fileOpened("A.INC", 2);
  c.fileOpened("B.INC", 3);
  c.fileEnded(5);
  c.fileEnded(7);
  c.fileOpened("EMPTY.INC", 9);
  c.fileEnded(9);
  c.fileEnded(10);
  struct Case {
    std::uint32_t pass, file, line;
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 1, 1}, {4, 2, 1}, {5, 2, 2}, {6, 1, 2},
               {7, 1, 3}, {8, 0, 3}, {9, 0, 4}, {10, 0, 5}};
  for (const Case& k : cases) {
    const auto p = c.place(k.pass);
    EXPECT_EQ(p.file, k.file) << k.pass;
    EXPECT_EQ(p.line, k.line) << k.pass;
  }
  ASSERT_EQ(c.inclusions().size(), 4u);
  EXPECT_EQ(c.inclusions()[0].from, -1);
  EXPECT_EQ(c.inclusions()[2].from, 1);
  EXPECT_EQ(c.inclusions()[2].line, 1u);
  EXPECT_EQ(c.inclusions()[3].from, 0);
  EXPECT_EQ(c.inclusions()[3].line, 4u);
}

TEST(PositionCollector, RecordsKeepTheirLinesAndFirstWrittenForm) {
  PositionCollector c;
  c.fileOpened("MAIN.BAS", 0);
  c.cell("Count%");
  c.record("COUNT%", 3);
  c.record("COUNT%", 3);
  c.cell("count%");
  c.record("COUNT%", 200000);
  const SymbolTable::Entry* e = c.table().find("COUNT%");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->written, "Count%");
  EXPECT_EQ(SymbolTable::lines(*e), (std::vector<std::uint32_t>{3, 3, 200000}));
  EXPECT_EQ(c.table().find("TOTAL!"), nullptr);
}

}  // namespace
}  // namespace qx::xref
