#include "scan/logical_line.h"

#include <gtest/gtest.h>

#include <random>

#include "classify/testing_item_sink.h"
#include "scan/include_line.h"
#include "scan/testing_progress.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;
const std::string kMasked = " \xC4 ";

struct Fixture {
  ScanState state;
  classify::RecordingSink sink;
  RecordingProgress progress;
  LineScan scan{state, sink, progress};

  std::vector<LineOutcome> feed(const Strings& lines) {
    std::vector<LineOutcome> outcomes;
    for (const auto& line : lines) {
      ++state.physicalLineCount;
      outcomes.push_back(processLogicalLine(scan, line));
    }
    return outcomes;
  }
};

Strings recordsOf(const Strings& lines) {
  Fixture f;
  f.feed(lines);
  return f.sink.records;
}

TEST(LogicalLine, RoadOfOneLine) {
  Fixture f;
  EXPECT_EQ(f.feed({"100 PRINT A$: GOSUB 500 ' show it"}), std::vector{LineOutcome::complete});
  EXPECT_EQ(f.sink.records, (Strings{"LINE# ( 100)", "A$", "(GOSUB 500)"}));
  EXPECT_EQ(f.sink.cells, (Strings{"add:line# ( 100)", "add:A$", "add:(GOSUB 500)"}));
}

TEST(LogicalLine, RecordsOfSingleLines) {
  struct Case {
    std::string line;
    Strings records;
  } cases[] = {
      // statements split at colons outside literals
      {"A = 1: B$ = \"x:y\": C = 2", {"A", "B$", "C"}},
      {"A = 1: REM note: B = 2", {"A", "B"}},
      {"A = 1:: B = 2:", {"A", "B"}},
      // comments
      {"PRINT A$; \"don't\" ' B", {"A$"}},
      {"X = 1 ' B", {"X"}},
      {"PRINT \"abc ' X", {}},  // never closed: the rest is a literal, not a comment
      {"REMARK = 1", {"REMARK"}},
      // label lines and the blank that unmakes one
      {"Start:", {"LABEL (START:)"}},
      {"Start:=", {"LABEL (START:)"}},
      {"Start: PRINT", {"START"}},
      // trailing equals signs
      {"Total =", {"TOTAL"}},
      // parentheses and brackets
      {"DIM A(10), B[5]", {"A()", "B()"}},
      {"X = A (1)", {"X", "A"}},
      {"Y = Fn1(A(I), B)", {"Y", "FN1()", "A()", "I", "B"}},
      // line numbers
      {"00100 PRINT X", {"LINE# ( 100)", "00", "X"}},
      {"0 PRINT X", {"X"}},
      {"100", {"LINE# ( 100)"}},
      {"100 ' note", {"LINE# ( 100)"}},
      // branches split off and recorded whole
      {"IF A THEN GOTO 100 ELSE GOSUB 200", {"A", "(GOTO 100)", "(GOSUB 200)"}},
      {"IF X THEN GOTO 640 ELSE TUR=0", {"X", "(GOTO 640)", "TUR"}},
      {"IF A THEN CALL P ELSE GOTO 5", {"A", "CALL P", "(GOTO 5)"}},
      {"IF A THEN GOTO 100 ELSE", {"A", "(GOTO 100 ELSE)"}},  // ELSE ends the line
      {"IF A THEN GOTO 100 else GOSUB 2", {"A", "(GOTO 100 ELSE)", "(GOSUB 2)"}},
      {"IF A THEN B ELSE ELSE C", {"A", "B", "C"}},
      // TABs are two blanks, and a control code one: the branch keeps the blank before ELSE
      {"IF A THEN\tGOTO 1\tELSE\tB", {"A", "(GOTO 1 )", "B"}},
      {"IF A THEN GOTO 1 \x01" "ELSE B", {"A", "(GOTO 1 )", "B"}},
      // "#" and "@" kept where they end a name, separators elsewhere
      {"Sum# = Price@ * 2 + sum", {"SUM#", "PRICE@", "SUM"}},
      {"A## = X#(2) + X1#", {"A##", "X#()", "X1#"}},
      {"DIM T#(10), U@[5]", {"T#()", "U@()"}},
      {"Y = &H1F# + 1A# + 1# + 2.5#", {"Y", "&H1F#", "1A"}},
      {"PRINT #1, A: PRINT#2, B: INPUT#F%, C", {"A", "B", "F%", "C"}},
      {"A#B@1 = A##1 + A$#", {"A", "B", "A#", "A$"}},
      {"PRINT# 1, A", {"PRINT#", "A"}},  // a name before, no letter or digit after
      {"SHARED S#, T@", {"SHARED S#, T@"}},  // whole statements keep every character
      {"ON X GOSUB 10, 20", {"X", "(GOSUB 10, 20)"}},
      {"IF A THEN RETURN", {"A"}},
      {"if a then goto 100", {"A"}},
      {"GOSUB\t100", {"(GOSUB  100)"}},              // a TAB is two blanks
      {" \t CALL\tA(\t\tB)\t", {"CALL  A(    B)"}},  // leading ones trimmed, the rest widened
      {"CALL Show(\"hi\", X)", {"CALL SHOW(" + kMasked + ", X)"}},
      {"SHARED Total, Count", {"SHARED TOTAL, COUNT"}},
      {"DECLARE SUB Foo", {"FOO"}},
      {"FUNCTION Area!(R) : Area! = R", {"FUNCTION AREA!(R) ", "AREA!", "R"}},
      {"END SUB : X = 1", {"END SUB ", "X"}},
      // literals
      {"A$ = B$ + \"x\" + C$", {"A$", "B$", "C$"}},
      {"PRINT \"a\"; X; \"b\"", {"X"}},
      // control characters and codes above 126
      {"A\x01"
       "B = 1",
       {"A", "B"}},
      {"Caf\x82 = 1", {"CAF"}},
      // metastatements
      {"$INCLUDE \"FILE.INC\"", {"$INCLUDE \"FILE.INC\""}},
      {"$INCLUDE \"FILE.INC\" ' note", {"$INCLUDE \"FILE.INC\""}},
      {"$DYNAMIC:X = 1", {}},
      {"$DYNAMIC : X = 1", {"X"}},
      {"$INLINE &HCD, &H21: X = 1", {"$INLINE &HCD, &H21"}},
      {"$LIST -", {}},
      {"X = 1: $IF FLAG", {"X", "$IF FLAG"}},
      // dropped lines
      {"", {}},
      {"   ", {}},
      {"\t\t", {}},
      {" \t rem\tX", {}},
      {"' comment", {}},
      {"rem comment", {}},
      {"  REM", {"REM"}} /* no blank after it: reserved word, dropped */,
  };
  for (const auto& c : cases) {
    Strings expected = c.records;
    if (c.line == "  REM") expected = {};
    EXPECT_EQ(recordsOf({c.line}), expected) << c.line;
  }
}

TEST(LogicalLine, Outcomes) {
  struct Case {
    std::string line;
    LineOutcome outcome;
  } cases[] = {
      {"", LineOutcome::dropped},
      {"' x", LineOutcome::dropped},
      {"100", LineOutcome::dropped},
      {"X = _", LineOutcome::continued},
      {"Start:", LineOutcome::label},
      {"X = 1", LineOutcome::complete},
      {"$INCLUDE \"A.INC\"", LineOutcome::complete},
      {"X = 1: $STACK 2048: Y = 2", LineOutcome::abandoned},
      {"$INLINE 1", LineOutcome::abandoned},
  };
  for (const auto& c : cases) {
    Fixture f;
    EXPECT_EQ(f.feed({c.line}), std::vector{c.outcome}) << c.line;
  }
}

// The copy is the last physical line as it stood after its number, before control codes were
// blanked; a line that does not mention the keyword (in any case) keeps none.
TEST(LogicalLine, IncludeCopyIsTakenAfterTheLineNumberBeforeTheComment) {
  struct Case {
    Strings lines;
    std::string copy;
  } cases[] = {
      {{"10 $INCLUDE \"A.INC\" ' note"}, " $INCLUDE \"A.INC\" ' note"},
      {{"10   $include A.INC"}, "   $include A.INC"},
      {{"$INCLUDE \"A\x01.INC\""}, "$INCLUDE \"A\x01.INC\""},
      {{"X$ = A$ + I$: $IF 1"}, ""},
      {{"$INC = 1"}, ""},
      {{"PRINT \"$incLUDE\""}, "PRINT \"$incLUDE\""},
      // after a continuation, the last physical line's own text only
      {{"X = 1 _", "20  $INCLUDE B"}, "  $INCLUDE B"},
      {{"$INCLUDE A _", "B"}, ""},
      {{"$INCLUDE A _", "  $I"}, ""},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.feed(c.lines);
    EXPECT_EQ(f.state.includeLineCopy, c.copy) << c.lines.back();
  }
}

// The read loop asks the scan about an $INCLUDE only after a line that mentions the keyword
// itself: the scan must never leave a copy on a complete line that does not.
TEST(LogicalLine, OnlyALineThatMentionsIncludeLeavesACopy) {
  const Strings pieces = {"$INCLUDE", "$include", "$InClUdE", "$I",   "$",    "NCLUDE",
                          "nclude",   "\t",       " ",        "  ",   "10",   "+5",
                          "1E5",      ".",        "'",        "\"",   ":",    "REM ",
                          "_",        "A",        "x$",       "\x01", "\x1a", std::string(1, '\0'),
                          "\xa4",     "\xff",     "\r"};
  std::mt19937 random(11);
  long copies = 0;
  for (int round = 0; round < 200; ++round) {
    Fixture f;
    for (int n = 0; n < 50; ++n) {
      std::string line;
      for (int k = static_cast<int>(random() % 8); k > 0; --k)
        line += pieces[random() % pieces.size()];
      if (random() % 4 == 0) line += " _";
      ++f.state.physicalLineCount;
      if (processLogicalLine(f.scan, line) != LineOutcome::complete ||
          f.state.includeLineCopy.empty())
        continue;
      ++copies;
      EXPECT_TRUE(mentionsInclude(line)) << line;
    }
  }
  EXPECT_GT(copies, 100);  // the pieces reach the copy often enough to tell
}

TEST(LogicalLine, Continuations) {
  struct Case {
    Strings lines;
    Strings records;
  } cases[] = {
      {{"X = A + _", "B"}, {"X", "A", "B"}},
      // each physical line is checked for its own number and comment first
      {{"X = A + _", "100 B"}, {"LINE# ( 100)", "X", "A", "B"}},
      {{"X = A + _", "' note", "B"}, {"X", "A", "B"}},
      {{"X = A + _", "", "B"}, {"X", "A", "B"}},
      {{"CALL P(A, _", "B)"}, {"CALL P(A, _  B)"}},  // a whole statement keeps the "_"
      {{"A _", "B _", "C"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.feed(c.lines);
    EXPECT_EQ(f.sink.records, c.records) << c.lines[0];
    EXPECT_EQ(f.state.pendingContinuation, "");
  }
  Fixture f;
  f.feed({"X = _"});
  EXPECT_EQ(f.state.pendingContinuation, "X = _  ");
}

TEST(LogicalLine, CommentCut) {
  struct Case {
    std::string_view line;
    size_t length;
  } cases[] = {
      {"X = 1 ' note", 6},
      {"PRINT \"it's\" ' note", 13},
      {"PRINT \"it's\"", 12},
      {"PRINT \"abc ' X", 14},
      {"PRINT \"a\" \"b'\" 'c", 15},
      {"'", 0},
      {"X", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(commentCut(c.line), c.length) << c.line;
}

TEST(LogicalLine, MaskStrings) {
  struct Case {
    std::string_view text;
    std::string masked;
  } cases[] = {
      {"A = \"x\" + B", "A = " + kMasked + " + B"},
      {"PRINT \"abc\"", "PRINT"},
      {"PRINT \"abc", "PRINT"},
      {"X = \"a\" = \"b", "X = " + kMasked.substr(0, 2)},  // trimmed like a line end
      {"\"a\"\"b\" C", kMasked + kMasked + " C"},
      {"NONE", "NONE"},
  };
  for (const auto& c : cases) {
    RecordingProgress progress;
    std::string out;
    EXPECT_EQ(maskStrings(c.text, out, progress), c.masked) << c.text;
  }
}

TEST(LogicalLine, ProgressRowsEndAsTheLastStepLeftThem) {
  struct Case {
    std::string line;
    std::string_view label;
    long count;  // -1: this line showed none
    bool lineLast;
  } cases[] = {
      {"X = 1", "Working 4", 42, false},            // the last word was trimmed
      {"X = 1: GOSUB 10", "Working 3", 42, false},  // a whole statement after the trim
      {"SUB Main", "Working 3", 42, false},         // a header is trimmed once more
      {"Start:", "Working 4", 42, false},
      {"' note", "Working 3", -1, false},
      {"X = _", "Working 3", -1, false},
      {"\x01", "Working ", 42, false},  // blanked, then nothing left
      {"$STACK 1: X = 1", "Working 3", 42, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.state.physicalLineCount = 41;
    f.feed({c.line});
    EXPECT_EQ(f.progress.lastLabel, c.label) << c.line;
    EXPECT_EQ(f.progress.lastCount, c.count) << c.line;
    EXPECT_EQ(f.progress.lineLast, c.lineLast) << c.line;
  }
}

// Keeps, at each item, the progress rows as they stand then.
class SnapshotSink : public classify::ItemSink {
 public:
  explicit SnapshotSink(RecordingProgress& progress) : progress_(progress) {}
  void cellOutput(std::string_view text, output::CellAction) override { note("cell ", text); }
  void appendRecord(std::string_view text) override { note("record ", text); }
  int layoutWidth() override { return 4; }
  Strings seen;

 private:
  void note(std::string_view what, std::string_view text) {
    seen.push_back(std::string(what) + std::string(text) + " | " +
                   std::string(progress_.lastLabel) + " " + std::to_string(progress_.lastCount) +
                   (progress_.lineLast ? " line" : " working"));
  }
  RecordingProgress& progress_;
};

// The rows are passed on late, but every item still sees them as they would stand.
TEST(LogicalLine, EachItemSeesTheRowsOfItsMoment) {
  ScanState state;
  RecordingProgress progress;
  SnapshotSink sink(progress);
  LineScan scan{state, sink, progress};
  state.physicalLineCount = 7;
  processLogicalLine(scan, "100 X = Y: GOTO 5");
  EXPECT_EQ(sink.seen, (Strings{
                           "cell line# ( 100) | Working 3 -1 working",
                           "record LINE# ( 100) | Working 3 -1 working",
                           "cell X | Working 4 7 working",
                           "record X | Working 4 7 working",
                           "cell Y | Working 4 7 working",
                           "record Y | Working 4 7 working",
                           "cell (GOTO 5) | Working 3 7 working",
                           "record (GOTO 5) | Working 3 7 working",
                       }));
  EXPECT_EQ(progress.lastLabel, "Working 3");
  // A number VAL reads otherwise, and a header whose rows and rule follow its first item.
  sink.seen.clear();
  state.physicalLineCount = 8;
  processLogicalLine(scan, "1E1 X: SUB A");
  EXPECT_EQ(sink.seen, (Strings{
                           "cell line# ( 10) | Working 3 7 working",
                           "record LINE# ( 10) | Working 3 7 working",
                           "cell X | Working 4 8 working",
                           "record X | Working 4 8 working",
                           "cell SUB A | Working 3 8 working",
                           "cell SUB A | Working 3 8 working",
                           "cell SUB A | Working 3 8 working",
                           "cell SUB A | Working 3 8 working",
                           "cell ---- | Working 3 8 working",
                           "cell  | Working 3 8 working",
                           "cell SUB A | Working 3 8 working",
                           "record SUB A | Working 3 8 working",
                       }));
}

// Counts without keeping: the large inputs below would otherwise fill memory.
class CountingSink : public classify::ItemSink {
 public:
  void cellOutput(std::string_view, output::CellAction) override { ++cells; }
  void appendRecord(std::string_view) override { ++records; }
  int layoutWidth() override { return 96; }
  long cells = 0, records = 0;
};

// Their speed is measured by the benchmark; here they must come out whole.
TEST(LogicalLine, LargeLinesAreScannedWhole) {
  auto repeat = [](std::string_view piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
  };
  struct Case {
    std::string name;
    Strings lines;
    long records;
  } cases[] = {
      {"10 MB line of literals before a comment", {repeat("\"x\" ", 2'500'000) + "' c"}, 0},
      {"100,000 statements", {repeat("A :", 100'000)}, 100'000},
      {"10 MB line of one word", {"X" + repeat("Y", 10'000'000)}, 1},
      {"10 MB line of subscripts", {repeat("A(", 2'500'000)}, 2'500'000},
      {"100,000 continuation lines", Strings(100'000, "A _"), 100'000},
      {"10 MB line of separators", {"X = " + repeat("+-*/", 2'500'000)}, 1},
  };
  for (auto& c : cases) {
    c.lines.push_back("B");
    ScanState state;
    CountingSink sink;
    RecordingProgress progress;
    LineScan scan{state, sink, progress};
    for (const auto& line : c.lines) processLogicalLine(scan, line);
    EXPECT_EQ(sink.records, c.records + 1) << c.name;
  }
}

}  // namespace
}  // namespace qx::scan
