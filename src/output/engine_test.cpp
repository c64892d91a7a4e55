#include "output/engine.h"

#include <gtest/gtest.h>

#include "output/testing_port.h"

namespace qx::output {
namespace {

using testing::EngineRig;
using testing::pageHeaderLines;
using Lines = std::vector<std::string>;

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}
std::string text(std::size_t n, char c = 'A') {
  return std::string(n, c);
}

TEST(OutputEngineCells, TwoColumnsAtWidth80) {
  EngineRig rig(80);
  rig.add(text(10, 'A'));
  EXPECT_TRUE(rig.port.lines.empty());
  rig.add(text(10, 'B'));
  EXPECT_EQ(rig.port.lines, (Lines{text(10, 'A') + blanks(30) + text(10, 'B')}));
  EXPECT_EQ(rig.state.columnCount, 2);
  EXPECT_EQ(rig.state.cellWidth, 40);
}

// How many cells an item claims decides when the row is printed.
TEST(OutputEngineCells, ItemClaimsCellsByLength) {
  struct Case {
    int width;
    std::vector<std::size_t> items;
    Lines expected;  // after the items, before any explicit row end
  };
  const Case cases[] = {
      {80, {36}, {text(36)}},  // 1 + INT(36 / 35) = 2 cells: the row is full
      {80, {34}, {}},          // one cell, row still open
      {80, {34, 34}, {text(34) + blanks(6) + text(34)}},
      {132, {44}, {}},  // 44 fills its cell exactly: two cells claimed
      {132, {44, 1}, {text(44) + blanks(44) + text(1)}},  // next item starts in column 89
      {96, {42, 1}, {text(42) + blanks(6) + text(1)}},    // 42 < 48 - 5: one cell
      {96, {43}, {text(43)}},                             // 43 claims both cells
  };
  for (const Case& c : cases) {
    EngineRig rig(c.width);
    for (std::size_t n : c.items) rig.add(text(n));
    EXPECT_EQ(rig.port.lines, c.expected) << "width " << c.width << " first " << c.items[0];
  }
}

// An empty cell uses up its column but prints nothing: the next text follows the one before.
TEST(OutputEngineCells, AnEmptyCellTakesNoRoom) {
  EngineRig rig(132);
  rig.add("A");
  rig.add("");
  rig.add("C");
  EXPECT_EQ(rig.port.lines, (Lines{"A" + blanks(43) + "C"}));
}

TEST(OutputEngineCells, EndRowOnEmptyRowPrintsEmptyLine) {
  EngineRig rig(80);
  rig.add("X");
  rig.endRow();
  rig.endRow();
  EXPECT_EQ(rig.port.lines, (Lines{"X", ""}));
}

TEST(OutputEngineCells, TextLongerThanRowPrintsPendingRowThenWraps) {
  EngineRig rig(80);
  rig.add("A");
  std::string longText = text(100, 'L');
  rig.add(longText);
  ASSERT_EQ(rig.port.lines.size(), 3u);
  EXPECT_EQ(rig.port.lines[0], "A");
  EXPECT_EQ(rig.port.lines[1], text(64, 'L') + blanks(15) + "|");
  EXPECT_EQ(rig.port.lines[2], text(36, 'L') + blanks(43) + "|");

  EngineRig empty(80);
  empty.add(longText);
  EXPECT_EQ(empty.port.lines.front(), "");  // no pending row: an empty line first
}

TEST(OutputEngineCells, ExactMultipleOfCellWidthGetsFullCellOfBlanks) {
  EngineRig rig(132);
  rig.add(text(88));  // claims all three cells, printed at once
  EXPECT_EQ(rig.port.lines, (Lines{text(88)}));
}

TEST(OutputEngineCells, ResetLayoutFollowsNewWidthAndLinesRemaining) {
  EngineRig rig(80);
  rig.add("A");
  rig.state.linesRemaining = 40;
  rig.settings.layoutWidth = 132;
  rig.engine().cellOutput("", kResetLayout);
  EXPECT_EQ(rig.state.columnCount, 3);
  EXPECT_EQ(rig.state.cellWidth, 44);
  EXPECT_EQ(rig.state.nextCell, 1);
  EXPECT_EQ(rig.state.linesRemaining, 0);
  EXPECT_TRUE(rig.port.lines.empty());
}

TEST(OutputEngineCells, EachActionOnAFullRowItem) {
  struct Case {
    CellAction action;
    bool printsLine;  // an addCell of a full-row item, or an endRow
  };
  const Case cases[] = {
      {kAddCell, true}, {kEndRow, true}, {kResetLayout, false}, {kPageBreak, false}};
  for (const Case& c : cases) {
    EngineRig rig(80, 60, false);
    rig.engine().cellOutput(text(79), c.action);
    EXPECT_EQ(!rig.port.lines.empty(), c.printsLine) << "action " << static_cast<int>(c.action);
    EXPECT_EQ(rig.port.cellCalls, 1);
  }
}

// A reset in the middle of a row starts the cells again at the first one, over what the row
// holds: a row rebuilt with the same cells prints as the row built once.
TEST(OutputEngineCells, RowRebuiltAfterResetPrintsAsBuiltOnce) {
  struct Case {
    int width;
    std::vector<std::string> cells;  // none of them fills the row
  };
  const Case cases[] = {{132, {"A", "B"}}, {132, {"A", ""}},      {132, {"", "B"}},
                        {132, {text(40)}}, {132, {"AB  ", "C "}}, {132, {text(3), "   "}},
                        {80, {"A"}},       {80, {"  "}},          {96, {text(42)}}};
  for (const Case& c : cases) {
    EngineRig once(c.width), again(c.width);
    for (const auto& t : c.cells) once.add(t);
    once.endRow();
    for (const auto& t : c.cells) again.add(t);
    again.engine().cellOutput("", kResetLayout);
    for (const auto& t : c.cells) again.add(t);
    again.endRow();
    EXPECT_EQ(again.port.lines, once.port.lines) << c.width << " " << c.cells[0];
  }
}

// Cells a reset leaves behind stay in the row, laid out at the new cell width, as far as the
// new column count reaches.
TEST(OutputEngineCells, ResetMidRowKeepsLaterCellsAtNewWidth) {
  struct Case {
    int widthBefore;
    std::vector<std::string> before;
    int widthAfter;
    std::vector<std::string> after;
    std::string expected;
  };
  const Case cases[] = {
      {132, {"A", "B"}, 80, {"X"}, "X" + blanks(39) + "B"},
      {132, {"A", "B"}, 80, {}, "A" + blanks(39) + "B"},
      {132, {"A", "B"}, 38, {}, "A"},
      {132, {"", "B"}, 132, {"X"}, "X" + blanks(43) + "B"},
      {132, {"A", "B"}, 132, {text(45)}, text(45) + blanks(43) + "B"},
      {132, {text(45)}, 80, {"X"}, "X"},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.widthBefore);
    for (const auto& t : c.before) rig.add(t);
    ASSERT_TRUE(rig.port.lines.empty()) << c.expected;
    rig.settings.layoutWidth = static_cast<std::int16_t>(c.widthAfter);
    rig.engine().cellOutput("", kResetLayout);
    for (const auto& t : c.after) rig.add(t);
    rig.endRow();
    EXPECT_EQ(rig.port.lines, Lines{c.expected}) << c.expected;
    rig.port.lines.clear();
    rig.add("Z");  // and the next row starts clean
    rig.endRow();
    EXPECT_EQ(rig.port.lines.front(), "Z");
  }
}

// The usual cell takes the short way when the row buffer has room to spare; a buffer cut to the
// row's length sends every cell the general way. Both must build the same rows and state,
// across the text lengths the cell copy tells apart, the longest cell it takes and the
// first it leaves, paddings past 48 bytes, and rows ending at the page's foot.
TEST(OutputEngineCells, InlineAndGeneralPlacementAgree) {
  struct Case {
    int width;
    int printable;
    std::vector<std::string> cells;  // "|" ends the row
  };
  const Case cases[] = {
      {80, 60, {"A", "BC", "DEF", "GHIJ", text(7), text(8), text(15), text(16), text(17), "|"}},
      {80, 60, {text(32), text(33), text(34), text(35), text(40), "|", "X", "|"}},
      {132, 60, {text(38), text(39), text(1), "", "Z", "|", "|", text(44), "Q"}},
      {256, 60, {"A", "B", "C", "D", text(79), text(80), "E", "|"}},
      {120, 4, {"A", "B", "C", "D", "E", "F", "G", "|", "H", "I", "|", "|", "J"}},
      {40, 3, {"A", "B", "C", text(33), text(34), "D", "|", "E"}},
  };
  for (const Case& c : cases) {
    EngineRig plain(c.width, c.printable), general(c.width, c.printable);
    for (const std::string& cell : c.cells) {
      for (EngineRig* rig : {&plain, &general}) {
        if (cell == "|") {
          rig->endRow("x");
        } else {
          if (rig == &general) rig->state.row.resize(rig->state.rowLength);
          rig->add(cell);
        }
      }
      ASSERT_EQ(plain.port.lines, general.port.lines) << c.width << " " << cell;
      EXPECT_EQ(plain.state.nextCell, general.state.nextCell);
      EXPECT_EQ(plain.state.rowLength, general.state.rowLength);
      EXPECT_EQ(plain.state.owedBlanks, general.state.owedBlanks);
      EXPECT_EQ(plain.state.lineCounter, general.state.lineCounter);
      EXPECT_EQ(plain.state.linesRemaining, general.state.linesRemaining);
    }
    plain.endRow();
    general.endRow();
    EXPECT_EQ(plain.port.lines, general.port.lines) << c.width;
  }
}

// A row ending in a word is written from the row buffer and counted in one step unless the page
// is at its foot; one ending in a blank goes the general way. The same rows must eject and
// head pages alike from any line count, printable length and page control.
TEST(OutputEnginePages, PlainAndTrimmedRowsCountAlike) {
  struct Case {
    int printable;
    bool pageControl;
    std::int16_t startCount;
  };
  const Case cases[] = {{60, true, 0}, {4, true, 0},   {2, true, 0},  {1, true, 0},
                        {0, true, 0},  {4, true, -2},  {4, true, 3},  {4, true, 9},
                        {-3, true, 0}, {60, false, 0}, {0, false, 5}, {32767, true, 32766}};
  for (const Case& c : cases) {
    EngineRig plain(80, c.printable, c.pageControl), trimmed(80, c.printable, c.pageControl);
    plain.state.lineCounter = trimmed.state.lineCounter = c.startCount;
    for (int i = 0; i < 7; ++i) {
      plain.add("A");
      plain.endRow(i % 3 ? "x" : "");
      trimmed.add("A ");
      trimmed.endRow(i % 3 ? "x" : "");
      ASSERT_EQ(plain.port.lines, trimmed.port.lines) << c.printable << " " << c.startCount;
      EXPECT_EQ(plain.state.lineCounter, trimmed.state.lineCounter);
      EXPECT_EQ(plain.state.linesRemaining, trimmed.state.linesRemaining);
      EXPECT_EQ(plain.settings.printableLines, trimmed.settings.printableLines);
    }
  }
}

TEST(OutputEnginePages, FormFeedAfterSixtiethLineAndHeaderWhenTextGiven) {
  EngineRig rig(80, 60);
  for (int i = 0; i < 59; ++i) rig.endRow();
  EXPECT_EQ(rig.state.lineCounter, 59);
  EXPECT_EQ(rig.state.linesRemaining, 1);
  rig.endRow("item");  // the 60th line
  Lines tail(rig.port.lines.end() - 5, rig.port.lines.end());
  Lines expected{"", "\f"};
  for (auto& l : pageHeaderLines(80)) expected.push_back(l);
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(rig.state.lineCounter, 3);
  EXPECT_EQ(rig.port.lines.size(), 64u);

  EngineRig quiet(80, 60);
  for (int i = 0; i < 60; ++i) quiet.endRow();
  EXPECT_EQ(quiet.port.lines.back(), "\f");  // an empty text never gives a header
  EXPECT_EQ(quiet.state.lineCounter, 0);
}

TEST(OutputEnginePages, PageBreak) {
  EngineRig rig(80, 60);
  rig.add("pending");
  rig.engine().cellOutput("", kPageBreak);
  EXPECT_EQ(rig.port.lines, (Lines{"\f"}));
  rig.engine().cellOutput("-", kPageBreak);
  Lines expected{"\f", "\f"};
  for (auto& l : pageHeaderLines(80)) expected.push_back(l);
  EXPECT_EQ(rig.port.lines, expected);
  rig.endRow();  // the pending row survived both breaks
  EXPECT_EQ(rig.port.lines.back(), "pending");
}

TEST(OutputEnginePages, ZeroPrintableLinesBecomeSixty) {
  EngineRig rig(80, 0);
  EXPECT_EQ(rig.engine().advanceLines(1), 59);
  EXPECT_EQ(rig.settings.printableLines, 60);

  EngineRig off(80, 0, false);  // only with page control on
  EXPECT_EQ(off.engine().advanceLines(1), -3);
  EXPECT_EQ(off.settings.printableLines, 0);
}

TEST(OutputEnginePages, PageControlOffNeverEjects) {
  EngineRig rig(80, 60, false);
  EXPECT_EQ(rig.engine().advanceLines(256), 57);
  for (int i = 0; i < 200; ++i) rig.endRow("x");
  rig.engine().cellOutput("-", kPageBreak);
  rig.engine().cellOutput("", kPageBreak);
  EXPECT_EQ(rig.port.lines, Lines(200, ""));
  EXPECT_EQ(rig.state.linesRemaining, 57);

  for (const char* other : {"", "\f\f", "\r", " \f"}) {  // only a lone form feed turns it on
    EngineRig odd(80, 60, false);
    odd.settings.formFeedText = other;
    EXPECT_EQ(odd.engine().advanceLines(256), 57) << odd.settings.formFeedText.size();
    EXPECT_TRUE(odd.port.lines.empty());
  }
}

TEST(OutputEnginePages, AdvanceLinesEjectsOnForcedCountAndKeepsLinesRemaining) {
  EngineRig rig(80, 60);
  EXPECT_EQ(rig.engine().advanceLines(256), 60);
  EXPECT_EQ(rig.port.lines, (Lines{"\f"}));
  EXPECT_EQ(rig.state.linesRemaining, 60);
  EXPECT_EQ(rig.engine().advanceLines(5), 55);
  EXPECT_EQ(rig.state.linesRemaining, 55);
}

TEST(OutputEnginePages, WrappedRowNearPageFootStartsNewPage) {
  EngineRig rig(80, 60);
  for (int i = 0; i < 54; ++i) rig.endRow();  // 6 lines remain
  rig.port.lines.clear();
  rig.endRow();
  rig.add(text(100, 'L'));
  // The empty pending row, then eject and header, then two pieces; counted 4 lines.
  Lines expected{"", "", "\f"};
  for (auto& l : pageHeaderLines(80)) expected.push_back(l);
  expected.push_back(text(64, 'L') + blanks(15) + "|");
  expected.push_back(text(36, 'L') + blanks(43) + "|");
  EXPECT_EQ(rig.port.lines, expected);
  EXPECT_EQ(rig.state.lineCounter, 3 + 3 + 1);
}

TEST(OutputEnginePages, AWrappedRowNeedsMoreThanSixLinesLeft) {
  // Lines left when the wrapped row comes, and whether the page is ejected before it.
  for (auto [left, ejects] : {std::pair{8, false}, {7, false}, {6, true}, {5, true}}) {
    EngineRig rig(80, 60);
    rig.engine().advanceLines(256);
    rig.engine().advanceLines(60 - (left + 1));
    rig.port.lines.clear();
    rig.add(text(100, 'L'));  // the empty pending row first, then the wrapped one
    Lines expected{""};
    if (ejects) {
      expected.push_back("\f");
      for (auto& l : pageHeaderLines(80)) expected.push_back(l);
    }
    expected.push_back(text(64, 'L') + blanks(15) + "|");
    expected.push_back(text(36, 'L') + blanks(43) + "|");
    EXPECT_EQ(rig.port.lines, expected) << left << " lines left";
    EXPECT_EQ(rig.state.lineCounter, ejects ? 3 + 4 : 60 - left + 4) << left << " lines left";
  }
}

TEST(OutputEnginePages, WrappedRowCountsPiecesPlusTwo) {
  EngineRig rig(80, 60);
  rig.engine().advanceLines(256);
  rig.add(text(100));
  EXPECT_EQ(rig.state.lineCounter, 1 + 3 + 1);  // empty row, then 2 pieces + 2, then 1
}

// Every width the setup accepts lays out, wraps and ends; the usual range keeps full-width
// wrapped lines.
TEST(OutputEngineWidths, EveryWidthTerminates) {
  for (int width = 1; width <= 256; ++width) {
    EngineRig rig(width, 20);
    for (std::size_t n : {0u, 1u, 5u, 6u, 17u, 37u, 38u, 120u, 300u}) {
      std::string item = text(n, 'W');
      if (n > 40) item[n / 2] = ' ';
      rig.add(item);
    }
    rig.endRow("x");
    rig.engine().printSectionHeader("FUNCTIONS");
    rig.engine().cellOutput("-", kPageBreak);
    EXPECT_GE(rig.state.columnCount, 1);
    EXPECT_LE(rig.state.columnCount, 3);
    if (width >= 38 && width <= 151) {
      for (const auto& line : rig.port.lines) {
        if (!line.empty() && line.back() == '|') {
          EXPECT_EQ(line.size(), static_cast<std::size_t>(width)) << "width " << width;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qx::output
