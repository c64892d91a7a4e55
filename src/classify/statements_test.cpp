/*
 * Runs the recognisers for whole statements and for metastatements over sample statements and
 * compares the form or outcome, and what reaches a RecordingSink. A whole statement passes through
 * wholeStatementForm and, unless the form is none, recordWholeStatement; two tests hold these
 * shortcuts to their general counterparts, wholeStatementFormOf and recordItem. Records are
 * expected in capitals, cells in the case of the source. Metastatements go through
 * scanMetastatement, which also changes the string it is given.
 */
#include <gtest/gtest.h>

#include "classify/metastatement.h"
#include "classify/record_item.h"
#include "classify/testing_item_sink.h"
#include "classify/whole_statements.h"

namespace qx::classify {
namespace {

using Strings = std::vector<std::string>;

// The scan's buffers hold 16 readable bytes after every statement; the whole-statement
// sweeps read them.
struct Padded {
  // The view leaves out the 16 trailing blanks and points into this object's own bytes, so the
  // object must outlive it, and a copy's view would still refer to the original.
  explicit Padded(std::string_view text) : bytes(std::string(text) + std::string(16, ' ')) {
    view = std::string_view(bytes).substr(0, text.size());
  }
  std::string bytes;
  std::string_view view;
};

// The recogniser as the statement stage applies it.
Strings recognise(std::string_view text, bool* taken = nullptr) {
  const Padded padded(text);
  const std::string_view statement = padded.view;
  RecordingSink sink;
  const WholeForm form = wholeStatementForm(statement);
  std::string buffer;
  // recordWholeStatement must not be given none, so a statement left for the word stage yields an
  // empty list.
  if (form != WholeForm::none) recordWholeStatement(statement, form, sink, buffer);
  if (taken) *taken = form != WholeForm::none;
  return sink.records;
}

// The blank after a keyword often decides. RETURN has six characters, fewer than the seven of
// "return ", so it is left alone, while Return 200 comes back as (RETURN 200). CALLS fails on the
// letter that stands where the blank should be.
TEST(WholeStatements, RecordsBranchesCallsDeclarationsAndProcedures) {
  struct Case {
    const char* statement;
    const char* record;  // nullptr: left for the word stage
  } cases[] = {
      {"GOTO 100", "(GOTO 100)"},
      {"gosub Init", "(GOSUB INIT)"},
      {"GOTO 100 ", "(GOTO 100 )"},    // the trailing blank of a statement before a colon
      {"gotoxy = 1", "(GOTOXY = 1)"},  // GOTO and GOSUB need no blank after them
      {"GOSUB", "(GOSUB)"},
      {"RETURN", nullptr},
      {"RESUME", nullptr},
      {"RESUME NEXT", "(RESUME NEXT)"},
      {"Return 200", "(RETURN 200)"},
      {"CALL Plot(X, Y)", "CALL PLOT(X, Y)"},
      {"call Plot", "CALL PLOT"},
      {"CALLS = 1", nullptr},
      {"SHARED Total, Count", "SHARED TOTAL, COUNT"},
      {"Static A, B", "STATIC A, B"},
      {"LOCAL i%", "LOCAL I%"},
      {"END SUB", "END SUB"},
      {"end def", "END DEF"},
      {"End Function", "END FUNCTION"},
      {"END IF", nullptr},
      {"DEF FNArea(R) = 3 * R", "DEF FNAREA(R) = 3 * R"},
      {"def fnx", "DEF FNX"},
      {"DEF SEG = 0", nullptr},
      {"SUB PrintIt(X$) STATIC", "SUB PRINTIT(X$) STATIC"},
      {"SUBTOTAL = 1", nullptr},
      {"FUNCTION = 5", "FUNCTION = 5"},  // an assignment to the result looks like a header
      {"DECLARE SUB Foo", nullptr},
      {"X = \xC4 ", nullptr},
  };
  for (const auto& c : cases) {
    bool taken = false;
    Strings records = recognise(c.statement, &taken);
    EXPECT_EQ(taken, c.record != nullptr) << c.statement;
    EXPECT_EQ(records, c.record ? Strings{c.record} : Strings{}) << c.statement;
  }
}

TEST(WholeStatements, CellsKeepTheCaseAsWritten) {
  RecordingSink sink;
  std::string buffer;
  recordWholeStatement("gosub Init", wholeStatementForm("gosub Init"), sink, buffer);
  EXPECT_EQ(sink.cells, Strings{"add:(gosub Init)"});
}

// The whole statements skip recordItem's tests: they give its cells, rows and record.
TEST(WholeStatements, RecordAsRecordItemDoes) {
  std::string buffer;  // one for all, as the scan keeps it: a long item, then short ones
  // The first statement has 63 characters and grows the buffer to 2 * 63 + 16 = 142 bytes. GOTO
  // 100 then uses bytes 0 to 19, ten for the item in parentheses and ten for its record, so
  // leftovers behind them must not show in the results.
  for (std::string_view text :
       {"CALL AVeryLongProcedureName(WithArguments, AndMore, \xC4 , Masked)", "GOTO 100",
        "gosub Init", "GOSUB", "Return 200", "call Plot", "SHARED Total, Count", "End Sub",
        "END DEF", "end function", "END SUB X", "DEF FNArea(R) = 3 * R", "Sub PrintIt(X$)",
        "FUNCTION = 5", "local \x84x"}) {
    const Padded padded(text);
    const std::string_view statement = padded.view;
    const WholeForm form = wholeStatementForm(statement);
    ASSERT_NE(form, WholeForm::none) << statement;
    // Both sinks report a width of 12 instead of the default 96, so rows that depend on the width
    // have to match at a narrow one too.
    RecordingSink whole(12), general(12);
    recordWholeStatement(statement, form, whole, buffer);
    // recordItem is given the finished item, so the parentheses that recordWholeStatement adds by
    // itself are put on here.
    std::string item = form == WholeForm::parenthesised ? "(" + std::string(statement) + ")"
                                                        : std::string(statement);
    recordItem(item, general);
    EXPECT_EQ(whole.cells, general.cells) << statement;
    EXPECT_EQ(whole.records, general.records) << statement;
  }
}

// Statements under four bytes, such as G and the empty one, get none before any four-byte load.
// 0x87 ORed with 32 gives 0xA7, which is not c (0x63).
TEST(WholeStatements, FormsByPrefix) {
  struct Case {
    std::string_view statement;
    WholeForm form;
  } cases[] = {
      {"GOTO 1", WholeForm::parenthesised},
      {"Resume next", WholeForm::parenthesised},
      {"call X", WholeForm::asWritten},
      {"END FUNCTION", WholeForm::asWritten},
      {"Sub X", WholeForm::procedureHeader},
      {"def fnA", WholeForm::procedureHeader},
      {"Function F", WholeForm::procedureHeader},
      {"SHARED A", WholeForm::asWritten},
      {"G", WholeForm::none},
      {"", WholeForm::none},
      {"\207all X", WholeForm::none},  // 0x87, an accented letter, is no plain one
  };
  for (const auto& c : cases) EXPECT_EQ(wholeStatementForm(c.statement), c.form) << c.statement;
}

// The four-byte test in front of the whole one lets every statement through that the whole
// test takes, in any case.
TEST(WholeStatements, FirstBytesPassWhatTheWholeTestTakes) {
  // Some entries put a neighbour of the letters in a letter's place: @ (0x40) ORed with 32 becomes
  // 0x60, one below a, and { (0x7B) stays as it is, one above z. Others break off or change right
  // after the fourth byte, where the quick test compares the rest by itself.
  for (std::string statement :
       {"goto 1",  "gosub 2",      "return 3",    "resume next", "call x",  "local a", "end def",
        "end sub", "end function", "static a",    "shared a",    "sub x",   "def fnx", "function f",
        "gotoxy",  "gosub",        "locate 1, 2", "end if",      "return",  "sub",     "def seg",
        "end",     "endx",         "calls",       "function",    "@nd sub", "{all x",  "c`ll x",
        "goto",    "gosu",         "gosux",       "retu",        "return",  "returnx", "returx ",
        "resum",   "resume",       "resumex",     "resumn x",    "call",    "call\tx", "gosu\x82"}) {
    // Variant 0 is the text as written, 1 has all letters in capitals, 2 those at even positions:
    // goto 1 becomes GoTo 1.
    for (int variant = 0; variant < 3; ++variant) {
      std::string s = statement;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i] >= 'a' && s[i] <= 'z' && (variant == 1 || (variant == 2 && i % 2 == 0)))
          s[i] = static_cast<char>(s[i] - 32);
      // Equality works both ways: the quick test may neither miss a statement nor take one that
      // the whole test refuses.
      EXPECT_EQ(wholeStatementForm(s), wholeStatementFormOf(s)) << s;
    }
  }
}

// A recorded statement is emptied and an unchanged one stays as it was; after abandonLine its
// content is not checked. Abandoning the line does not rule out a record: $INLINE gives both. $IF
// is recorded only with something after it, and $COM1 is not taken for $COM.
TEST(Metastatements, IgnoresRecordsOrPassesOn) {
  using M = MetaOutcome;
  struct Case {
    const char* statement;
    M outcome;
    const char* record;
  } cases[] = {
      {"$INCLUDE \"FILE.INC\"", M::recorded, "$INCLUDE \"FILE.INC\""},
      {"$include \"file.inc\"", M::recorded, "$INCLUDE \"FILE.INC\""},
      {"$DYNAMIC", M::abandonLine, nullptr},
      {"$dynamic", M::abandonLine, nullptr},
      {"$DYNAMIC ", M::unchanged, nullptr},  // not the whole text any more
      {"$ELSE", M::abandonLine, nullptr},
      {"$ENDIF", M::abandonLine, nullptr},
      {"$SEGMENT", M::abandonLine, nullptr},
      {"$STATIC", M::abandonLine, nullptr},
      {"$STACK 2048", M::abandonLine, nullptr},
      {"$SOUND 64", M::abandonLine, nullptr},
      {"$EVENT ON", M::abandonLine, nullptr},
      {"$COM 256", M::abandonLine, nullptr},
      {"$COM1 256", M::unchanged, nullptr},
      {"$INLINE &HCD, &H21", M::abandonLine, "$INLINE &HCD, &H21"},
      {"$IF FLAG", M::recorded, "$IF FLAG"},
      {"$IF", M::unchanged, nullptr},
      {"$LIST -", M::unchanged, nullptr},
      {"$ERROR ALL", M::recorded, "$ERROR ALL"},
      {"$CPU 8086", M::recorded, "$CPU 8086"},
      {"$STRING 32", M::recorded, "$STRING 32"},
      {"$OPTION X", M::recorded, "$OPTION X"},
      {"$Compile EXE", M::recorded, "$COMPILE EXE"},
      {"$debug map", M::recorded, "$DEBUG MAP"},
      {"$float npx", M::recorded, "$FLOAT NPX"},
      {"$lib all", M::recorded, "$LIB ALL"},
      {"$link \"x.obj\"", M::recorded, "$LINK \"X.OBJ\""},
      {"X = 1", M::unchanged, nullptr},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    std::string statement = c.statement;
    EXPECT_EQ(scanMetastatement(statement, sink), c.outcome) << c.statement;
    EXPECT_EQ(sink.records, c.record ? Strings{c.record} : Strings{}) << c.statement;
    if (c.outcome == M::recorded) {
      EXPECT_EQ(statement, "") << c.statement;
    } else if (c.outcome == M::unchanged) {
      EXPECT_EQ(statement, c.statement);
    }
  }
}

TEST(Metastatements, CellKeepsTheCaseAsWritten) {
  RecordingSink sink;
  std::string statement = "$include \"file.inc\"";
  scanMetastatement(statement, sink);
  // The sink keeps copies, so the cell can still be compared after the scan has emptied the
  // statement.
  EXPECT_EQ(sink.cells, Strings{"add:$include \"file.inc\""});
}

}  // namespace
}  // namespace qx::classify
