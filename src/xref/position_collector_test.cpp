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

TEST(PositionCollector, RecordsKeepTheirLinesAndDefinitionsTheirWrittenNames) {
  PositionCollector c;
  c.fileOpened("MAIN.BAS", 0);
  c.cell("Count%");
  c.record("COUNT%", 3);
  c.record("COUNT%", 3);
  c.cell("Sub ShowTotal(N%) Static");
  c.record("SUB SHOWTOTAL(N%) STATIC", 200000);
  c.cell("Label (Start:)");  // a cell that is not the record in its own case
  c.record("LABEL (START:)", 200001);
  EXPECT_EQ(c.recordCount(), 4u);
  PositionCollector::Reader r(c);
  std::vector<std::uint32_t> lines;
  while (!r.atEnd()) lines.push_back(r.nextLine());
  EXPECT_EQ(lines, (std::vector<std::uint32_t>{3, 3, 200000, 200001}));
  EXPECT_EQ(r.nextWritten(), "ShowTotal");
  EXPECT_EQ(r.nextWritten(), "Start");
  EXPECT_EQ(r.nextWritten(), "");
}

}  // namespace
}  // namespace qx::xref
