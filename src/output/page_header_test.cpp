/*
 * Checks the exact lines the engine writes for page headers and section headings, and how few
 * lines left send a heading to a new page. The tests build an EngineRig, whose port records the
 * lines and gives a fixed date and time, so that whole lines can be compared. Each engine() call
 * returns a new Engine; what carries over between calls is the rig's state.
 */
#include "output/engine.h"

#include <gtest/gtest.h>

#include "output/testing_port.h"

namespace qx::output {
namespace {

using testing::EngineRig;
using Lines = std::vector<std::string>;

TEST(PageHeader, BlockLinesAndCount) {
  EngineRig rig(80);
  rig.engine().printPageHeader("", "C:\\WORK\\PROG.BAS", 197, 80, 0);
  EXPECT_EQ(rig.port.lines, testing::pageHeaderLines(80));
  EXPECT_EQ(rig.state.lineCounter, 3);

  EngineRig banner(80);
  // A last argument of 1 puts a second rule above the title line, so the count is 4, not 3. The
  // title's own trailing blank and the one before "[" make the two blanks expected here.
  banner.engine().printPageHeader("Xrf Of ", "P.BAS", 246, 40, 1);
  const std::string rule(40, static_cast<char>(246));
  EXPECT_EQ(banner.port.lines, (Lines{rule, "Xrf Of  [ P.BAS ] 01-02-2026 03:04:05", rule, ""}));
  EXPECT_EQ(banner.state.lineCounter, 4);
}

TEST(PageHeader, LongFileNameLosesItsBeginning) {
  const std::string name = "C:\\" + std::string(60, 'D') + "\\PROG.BAS";
  EngineRig rig(80);
  rig.engine().printPageHeader("0123456789", name, 197, 80, 0);
  // The title takes 10 characters, the brackets with their blanks 6 and the date and time 19,
  // which leaves 80 - 35 = 45 for the name. The last 45 of its 72 characters stay, so PROG.BAS
  // survives.
  EXPECT_EQ(rig.port.lines[0],
            "0123456789 [ " + name.substr(name.size() - 45) + " ] 01-02-2026 03:04:05");
  EXPECT_EQ(rig.port.lines[0].size(), 80u);

  EngineRig tiny(10);  // no room at all: the name is left out
  tiny.engine().printPageHeader("End Xrf ", name, 238, 10, 0);
  EXPECT_EQ(tiny.port.lines[0], "End Xrf  [  ] 01-02-2026 03:04:05");
}

TEST(SectionHeader, CentringAndFollowingLine) {
  struct Case {
    int width;
    std::string title;
    Lines expected;
  };
  const std::string functions = "> > > FUNCTIONS < < <";
  // 34 characters: 80 - 34 = 46 leaves 23 blanks before it. The case passes the title in lower
  // case and expects capitals.
  const std::string labels = "> > > LABELS AND LINENUMBERS < < <";
  const Case cases[] = {
      // 59 / 2 = 29.5 goes to 30; 51 characters claim both cells: an empty line follows.
      {80, "FUNCTIONS", {"", std::string(30, ' ') + functions, ""}},
      // 111 / 2 = 55.5 goes to 56; 77 characters claim two of three cells.
      {132, "FUNCTIONS", {"", std::string(56, ' ') + functions}},
      {80, "labels and linenumbers", {"", std::string(23, ' ') + labels, ""}},
      {80,
       " OTHER ITEMS LISTING ",
       {"", std::string(24, ' ') + "> > >  OTHER ITEMS LISTING  < < <", ""}},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.width);
    rig.engine().advanceLines(256);
    // Drops whatever the advance wrote, so that only the heading's own lines are compared.
    rig.port.lines.clear();
    rig.engine().printSectionHeader(c.title);
    EXPECT_EQ(rig.port.lines, c.expected) << c.width << " " << c.title;
  }
}

TEST(SectionHeader, AHeadingNeedsTenLinesLeft) {
  const std::string heading = std::string(30, ' ') + "> > > FUNCTIONS < < <";
  // The page has 60 printable lines, so advancing by 60 - left leaves `left`: 10 is the last value
  // that stays on the page, 9 the first that breaks.
  for (auto [left, breaks] : {std::pair{11, false}, {10, false}, {9, true}, {8, true}}) {
    EngineRig rig(80);
    rig.engine().advanceLines(60 - left);
    rig.engine().printSectionHeader("FUNCTIONS");
    Lines expected;
    if (breaks) {
      // The form feed is recorded as an entry of its own, ahead of the new page's header.
      expected.push_back("\f");
      for (auto& l : testing::pageHeaderLines(80)) expected.push_back(l);
    }
    for (auto& l : {std::string(), heading, std::string()}) expected.push_back(l);
    EXPECT_EQ(rig.port.lines, expected) << left << " lines left";
  }
}

TEST(SectionHeader, FewLinesLeftStartsNewPage) {
  EngineRig rig(80);
  rig.engine().advanceLines(51);  // 9 remaining
  rig.engine().printSectionHeader("FUNCTIONS");
  Lines expected{"\f"};
  for (auto& l : testing::pageHeaderLines(80)) expected.push_back(l);
  expected.push_back("");
  expected.push_back(std::string(30, ' ') + "> > > FUNCTIONS < < <");
  expected.push_back("");
  EXPECT_EQ(rig.port.lines, expected);

  EngineRig off(80, 12, false);  // page control off: 9 remaining, the break does nothing
  off.engine().advanceLines(1);
  off.engine().printSectionHeader("FUNCTIONS");
  EXPECT_EQ(off.port.lines, (Lines{"", std::string(30, ' ') + "> > > FUNCTIONS < < <", ""}));
}

}  // namespace
}  // namespace qx::output
