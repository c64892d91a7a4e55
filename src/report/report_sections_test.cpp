/*
 * Runs the report sections against small reference tables and compares the captured output line by
 * line. A test hands its texts to a helper, which builds a table, lets one section print through a
 * rigged engine, and returns both the printed lines and the entries still in the table. Checking
 * both halves shows what a section claims as well as how it lays it out. The lists are written in
 * sorted order, since the sections work on a sorted table. One test runs the sections together on
 * a shared table, where an earlier section's claims decide what later ones see.
 */
#include "report/report_sections.h"

#include <gtest/gtest.h>

#include "output/testing_port.h"

namespace qx::report {
namespace {

using output::testing::EngineRig;
using Lines = std::vector<std::string>;

// The indent is half the free width, rounded down: a 34-character heading at width 80 gets (80 -
// 34) / 2 = 23 blanks. No trailing blanks are expected.
std::string centred(int blanks, const std::string& text) {
  return std::string(static_cast<std::size_t>(blanks), ' ') + text;
}
// Two entries share an 80-column row, the second starting after 40 characters. `a` must not exceed
// 40 characters, or the unsigned subtraction wraps and the string constructor throws.
std::string cells(const std::string& a, const std::string& b) {
  return a + std::string(40 - a.size(), ' ') + b;
}

// Prints one section at width 80 on a fresh page; gives the lines and what is left.
struct Printed {
  Lines lines;
  // Copies of the entries the section did not claim, in table order.
  std::vector<std::string> left;
};

Printed print(void (*section)(SectionRun&), const std::vector<std::string>& texts, int width = 80) {
  // The views borrow from `texts`, which the caller's full expression keeps alive until this call
  // returns.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  ReferenceTable table = ReferenceTable::of(views);
  EngineRig rig(width);
  rig.engine().advanceLines(256);
  // Drops whatever the advance printed, so the expected lists start with the section's own first
  // line.
  rig.port.lines.clear();
  output::Engine engine = rig.engine();
  int polls = 0;
  // The run holds references, so what the section empties shows in `table` below.
  SectionRun run{table, engine, [&] { ++polls; }};
  section(run);
  Printed out{rig.port.lines, {}};
  for (const std::string& e : table.texts()) {
    if (!e.empty()) out.left.emplace_back(e);
  }
  return out;
}

TEST(ReportSections, Labels) {
  // Line numbers come out in text order, not by value.
  Printed got =
      print(printLabelsReport, {"LABEL (START:)", "LINE# ( 100)", "LINE# ( 20)", "LINENUMBER"});
  // Two line numbers fill their row, so the pending row closes as an empty line of its own before
  // the separating one. A group with an odd count shows just the separator.
  EXPECT_EQ(got.lines, (Lines{"", centred(23, "> > > LABELS AND LINENUMBERS < < <"), "",
                              cells("( 100)", "( 20)"), "", "", "START:"}));
  EXPECT_EQ(got.left, (std::vector<std::string>{"LINENUMBER"}));
}

TEST(ReportSections, LabelMarkerAndParenthesesAreStripped) {
  // Both markers and both closing parentheses go, not just the outer pair.
  Printed got = print(printLabelsReport, {"LABEL (LABEL (INNER:))"});
  EXPECT_EQ(got.lines.back(), "INNER:");
}

TEST(ReportSections, Branches) {
  // The surplus parenthesis of "(GOSUB 500))" is stripped, and "(GOTOX" counts as a GOTO entry
  // with neither a blank nor a closing parenthesis.
  Printed got = print(printBranchReport,
                      {"(GOSUB 500))", "(GOTO 10)", "(GOTOX", "(RESUME NEXT)", "(RETURN 100)"});
  // The 65-character heading: 29 / 2 = 14.5 goes to 14.
  EXPECT_EQ(got.lines,
            (Lines{"", centred(14, "> > > GOTO , GOSUBS , RETURN TO AND RESUME AT < < <"), "",
                   "GOSUB 500", "", cells("GOTO 10", "GOTOX"), "", "",
                   cells("RESUME NEXT", "RETURN 100"), ""}));
  EXPECT_TRUE(got.left.empty());
}

TEST(ReportSections, FunctionsAndProcedures) {
  Printed got = print(printFunctionsReport,
                      {"CALL MAIN", "DEF FNAREA(R)", "END DEF", "END FUNCTION", "END SUB",
                       "END SUB ", "FNAME$", "FNAREA()", "FUNCTION TOTAL(A)", "SUB MAIN"});
  // Definitions come before uses, although CALL sorts before SUB. DEF FNAREA(R) and FNAREA() stay
  // separate entries under their own subheadings.
  EXPECT_EQ(got.lines, (Lines{
                           "",
                           centred(30, "> > > FUNCTIONS < < <"),
                           "",
                           "",
                           centred(20, "FUNCTIONS  (FN)  DEFINED IN THIS PROGRAM"),
                           "",
                           "",
                           "DEF FNAREA(R)",
                           "",
                           centred(21, "FUNCTIONS  (FN)  USED IN THIS PROGRAM"),
                           "",
                           "",
                           cells("FNAME$", "FNAREA()"),
                           "",
                           "",
                           centred(19, "FUNCTIONS  (FULL)  DEFINED IN THIS PROGRAM"),
                           "",
                           "",
                           "FUNCTION TOTAL(A)",
                           "",
                           "",
                           centred(29, "> > > PROCEDURES < < <"),
                           "",
                           "",
                           centred(23, "PROCEDURES DEFINED IN THIS PROGRAM"),
                           "",
                           "",
                           "SUB MAIN",
                           "",
                           centred(24, "PROCEDURES USED IN THIS PROGRAM"),
                           "",
                           "",
                           "CALL MAIN",
                       }));
  // The closing statements vanish; one with a trailing blank is no closing statement.
  EXPECT_EQ(got.left, (std::vector<std::string>{"END SUB "}));
}

// At the usual widths a subheading fills its row at once and two empty lines follow it.
TEST(ReportSections, SubheadingAtUsualWidths) {
  const std::string sub = "FUNCTIONS  (FN)  DEFINED IN THIS PROGRAM";
  for (int width : {80, 96, 132}) {
    Printed got = print(printFunctionsReport, {"DEF FNA"}, width);
    // The subheading is 40 characters long, so the indents are 20, 28 and 46.
    auto pos = std::find(got.lines.begin(), got.lines.end(), centred((width - 40) / 2, sub));
    ASSERT_NE(pos, got.lines.end()) << width;
    // Keeps pos[3] within the lines; a failed ASSERT leaves the test before the indexing.
    ASSERT_GT(got.lines.end() - pos, 3);
    EXPECT_EQ(pos[1], "");
    EXPECT_EQ(pos[2], "");
    EXPECT_EQ(pos[3], "DEF FNA");
  }
}

TEST(ReportSections, IncludeComesFirstAmongMetastatements) {
  Printed got = print(printMetastatementsReport,
                      {"$COMPILE EXE", "$INCLUDE \"A.INC\"", "$STACK 2048", "SHARED X"});
  // $COMPILE sorts before $INCLUDE, so this order comes from a separate group. SHARED X has no
  // leading $ and stays.
  EXPECT_EQ(got.lines, (Lines{"", centred(27, "> > > MEGASTATEMENTS < < <"), "",
                              "$INCLUDE \"A.INC\"", "", cells("$COMPILE EXE", "$STACK 2048"), ""}));
  EXPECT_EQ(got.left, (std::vector<std::string>{"SHARED X"}));
}

TEST(ReportSections, OtherItems) {
  Printed got = print(printOtherItemsReport, {"LOCAL Y", "SHARED A, B", "SHAREDX", "STATIC X"});
  // The groups run SHARED, STATIC, LOCAL rather than in text order. SHAREDX stays because the
  // keyword needs a blank after it.
  EXPECT_EQ(got.lines, (Lines{"", centred(24, "> > >  OTHER ITEMS LISTING  < < <"), "",
                              "SHARED A, B", "", "STATIC X", "", "LOCAL Y"}));
  EXPECT_EQ(got.left, (std::vector<std::string>{"SHAREDX"}));
}

TEST(ReportSections, GroupsAreFoundAcrossEntriesEmptiedBefore) {
  // Earlier sections leave empty entries anywhere in the sorted table.
  Printed got = print(printOtherItemsReport, {"", "LOCAL A", "", "", "LOCAL B", "SHARED", "",
                                              "SHARED X", "", "STATIC Y", ""});
  // The empty entries between LOCAL A and LOCAL B take no cell, so the two still share a row. A
  // bare SHARED is not claimed.
  EXPECT_EQ(got.lines, (Lines{"", centred(24, "> > >  OTHER ITEMS LISTING  < < <"), "", "SHARED X",
                              "", "STATIC Y", "", cells("LOCAL A", "LOCAL B"), ""}));
  EXPECT_EQ(got.left, (std::vector<std::string>{"SHARED"}));
}

TEST(ReportSections, VariablesByTypeMark) {
  Printed got = print(printVariablesReport, {"$", "%FLAG$", "%MAX", "A$", "B$$", "C#", "D@", "I%",
                                             "N&", "T$()", "T()", "V", "X!"});
  // A leading % outranks the ending, so %FLAG$ is not among the $ names. T$() ends in a
  // parenthesis and falls to the last group with N& and V.
  EXPECT_EQ(got.lines, (Lines{"", centred(30, "> > > VARIABLES < < <"), "", cells("%FLAG$", "%MAX"),
                              "", "",  // group 1 and its extra line
                              cells("$", "A$"), "", "B$$", "I%", "X!", "C#", "D@",  // groups 2 to 7
                              cells("N&", "T$()"), cells("T()", "V"), "", "\f"}));
  EXPECT_TRUE(got.left.empty());
}

TEST(ReportSections, EmptyVariablesShowNineEmptyLines) {
  Printed got = print(printVariablesReport, {});
  Lines expected{"", centred(30, "> > > VARIABLES < < <"), ""};
  // Group 1 gives two lines, its empty row and the extra one, groups 2 to 7 give one each, and the
  // last group one: 2 + 6 + 1 = 9.
  for (int i = 0; i < 9; ++i) expected.push_back("");
  expected.push_back("\f");
  EXPECT_EQ(got.lines, expected);
}

TEST(ReportSections, EverySectionTakesItsOwnInOrder) {
  // FNAME$ looks like a string variable but the functions section claims it first.
  const std::vector<std::string_view> views{"$INCLUDE \"X\"", "(GOTO 1)",   "A$",      "CALL X",
                                            "FNAME$",         "LINE# ( 1)", "LOCAL Q", "Z"};
  ReferenceTable table = ReferenceTable::of(views);
  EngineRig rig(80);
  output::Engine engine = rig.engine();
  int polls = 0;
  SectionRun run{table, engine, [&] { ++polls; }};
  printReportSections(run);
  const Lines& l = rig.port.lines;
  // Matches whole lines, which works because each text sought is alone in its row. A missing text
  // yields the line count, which fails any comparison where it stands on the left.
  auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
  EXPECT_LT(at("( 1)"), at("GOTO 1"));
  EXPECT_LT(at("GOTO 1"), at("FNAME$"));
  EXPECT_LT(at("CALL X"), at("$INCLUDE \"X\""));
  EXPECT_LT(at("$INCLUDE \"X\""), at("LOCAL Q"));
  EXPECT_LT(at("LOCAL Q"), at("A$"));
  EXPECT_LT(at("A$"), at("Z"));
  // A second FNAME$ would mean the functions section printed it without emptying it.
  EXPECT_EQ(std::count(l.begin(), l.end(), "FNAME$"), 1);
  for (const auto& e : table.texts()) EXPECT_TRUE(e.empty()) << e;
  // As many polls as there are sections, for a table this short.
  EXPECT_EQ(polls, 6);
}

TEST(ReportSections, HeaderLongerThanRowIsPrintedOnItsOwnAndWrapped) {
  // 9 + 90 + 1 = 100 characters, 20 more than the row holds.
  std::string header = "SUB LONG(" + std::string(90, 'P') + ")";
  Printed got = print(printFunctionsReport, {"CALL A", header});
  auto pos = std::find(got.lines.begin(), got.lines.end(),
                       centred(23, "PROCEDURES DEFINED IN THIS PROGRAM"));
  ASSERT_NE(pos, got.lines.end());
  // Subheading, its two empty lines, the empty pending row, then the wrapped pieces.
  ASSERT_GT(got.lines.end() - pos, 6);
  EXPECT_EQ(pos[3], "");
  EXPECT_EQ(pos[4].size(), 80u);
  EXPECT_EQ(pos[4].substr(0, 9), "SUB LONG(");
  // The mark takes the last column of the wrapped row, leaving 79 for text.
  EXPECT_EQ(pos[4].back(), '|');
}

}  // namespace
}  // namespace qx::report
