/*
 * Checks that a taped scan, once played, gives the same calls in the same order as a scan made
 * straight into the sinks. Two helpers run the same lines, one into a CallLog, the other through a
 * Tape and playLine into a second CallLog, and the tests compare the calls and the line outcomes.
 * The last test puts items on the tape by hand, to reach long texts and seldom-made calls.
 */
#include "scan/scan_tape.h"

#include <gtest/gtest.h>

#include "scan/testing_call_log.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;

// Lines of every kind the scan treats apart, in an order where continuations run on.
const Strings kLines = {
    "10 PRINT A$: GOSUB 500 ' show it",
    "SUB Alpha (x, y) STATIC",
    "  x = y(1) + z[2]: CALL Beta GOTO 20",
    "END SUB",
    "DEF FNarea(r) = 3.14 * r * r",
    "FUNCTION Gamma%",
    "END FUNCTION",
    "start:",
    "$INCLUDE \"A.INC\"",
    "  $include 'B.INC' ' and a comment",
    "\t\tq = 1\t' tabs",
    "REM nothing here",
    "a = b + _",
    "   c + _",
    "",
    "   d",
    "x$ = \"quoted : colon\" : y = 2 : z$ = \"open",
    "$DYNAMIC",
    "$INLINE 1, 2, 3",
    "$IF 1 : w = 2",
    "1E5 e notation",
    "\x01\x02 ab\x7f cd \x81\x82",
    "IF a THEN RETURN ELSE RESUME NEXT",
    std::string(300, 'W') + " = 1",
    "label with blank:",
    "+5 signed",
    "   ",
    "'",
};

struct Outcome {
  LineOutcome outcome;
  std::string includeCopy;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << static_cast<int>(o.outcome) << ":" << o.includeCopy;
  }
};

// The lines scanned straight into the log.
Strings scannedDirectly(const Strings& lines, std::vector<Outcome>& outcomes, int width = 96) {
  ScanState state;
  CallLog log(width);
  LineScan scan{state, log, log};
  for (const std::string& line : lines) {
    ++state.physicalLineCount;
    const LineOutcome o = processLogicalLine(scan, line);
    // The copy is read for a complete line only, as lineEnd() tapes it only then; otherwise the
    // two outcome lists could differ over a copy that playing does not return.
    outcomes.push_back({o, o == LineOutcome::complete ? state.includeLineCopy : ""});
  }
  return log.calls;
}

// The lines scanned onto a tape, then played into the log.
Strings scannedOnTape(const Strings& lines, std::vector<Outcome>& outcomes, int width = 96) {
  ScanState state;
  Tape tape;
  TapeSink sink;
  TapeProgress progress;
  // One tape for both sinks keeps cell and progress calls in the order the scan made them.
  sink.tape = progress.tape = &tape;
  LineScan scan{state, sink, progress};
  for (const std::string& line : lines) {
    tape.beginLine(++state.physicalLineCount);
    const LineOutcome outcome = processLogicalLine(scan, line);
    tape.lineEnd(outcome, state.includeLineCopy);
  }
  CallLog log(width);
  const std::string_view bytes = tape.bytes();
  const char* at = bytes.data();
  // kLineCount holds no number, so playing must count from 1 just as beginLine() was told, or the
  // progress calls would differ.
  for (long number = 1; number <= static_cast<long>(lines.size()); ++number) {
    const TapedLineEnd end = playLine(at, bytes.data() + bytes.size(), number, log, log);
    EXPECT_TRUE(end.reached) << number;
    outcomes.push_back({end.outcome, std::string(end.includeCopy)});
  }
  // Equal only when the whole tape was played, with no item left over after the last line's end.
  EXPECT_EQ(at, bytes.data() + bytes.size());
  return log.calls;
}

TEST(ScanTape, PlayingGivesTheCallsOfTheScanItself) {
  std::vector<Outcome> direct, taped;
  const Strings calls = scannedDirectly(kLines, direct);
  EXPECT_EQ(scannedOnTape(kLines, taped), calls);
  EXPECT_EQ(taped, direct);
  // The table reaches what it is meant to: rules, an include copy, a continuation.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "add:" + std::string(96, '-')), calls.end());
  EXPECT_EQ(direct[8], (Outcome{LineOutcome::complete, "$INCLUDE \"A.INC\""}));
  EXPECT_EQ(direct[12].outcome, LineOutcome::continued);
}

TEST(ScanTape, RulesTakeTheWidthOfTheSinkTheyArePlayedTo) {
  // 300 is past kShortText, yet a rule still tapes as two bytes, its tag and its character, and
  // gets its width only when played.
  for (int width : {40, 96, 300}) {
    std::vector<Outcome> direct, taped;
    const Strings lines = {"SUB A", "END SUB"};
    const Strings calls = scannedDirectly(lines, direct, width);
    EXPECT_EQ(scannedOnTape(lines, taped, width), calls) << width;
    // Without this, two logs that both lacked the rule would pass.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "add:" + std::string(width, '_')), calls.end())
        << width;
  }
}

TEST(ScanTape, CallsTheScanSeldomMakesComeBackWhole) {
  Tape tape;
  tape.beginLine(7);
  const std::string longText(70000, 'x');
  tape.cell("", output::kResetLayout);
  tape.cell("half", output::kPageBreak);
  // 70000 characters exceed the 255 that a one-byte length can hold, so the long tags are used,
  // and the buffer must grow past its first 4096 bytes.
  tape.cell(longText, output::kAddCell);
  tape.cell(longText, output::kEndRow);
  tape.record(longText);
  // Equal to the line's number, so one tag byte is enough; the next count differs and is taped
  // with its value.
  tape.lineProgress(7);
  tape.lineProgress(123456789012);
  tape.workingRow(kWorkingBlanked);
  tape.cell("w", output::kAddCell);  // a word item whose record is long
  tape.record(longText);
  tape.rule('=');
  tape.lineEnd(LineOutcome::complete, std::string(300, 'i'));
  tape.beginLine(8);
  // No label comes before this end, so a plain kLineEnd is taped and the copy is dropped.
  tape.lineEnd(LineOutcome::abandoned, "ignored");
  CallLog log(3);
  const std::string_view bytes = tape.bytes();
  const char* at = bytes.data();
  const char* end = at + bytes.size();
  const TapedLineEnd first = playLine(at, end, 7, log, log);
  EXPECT_EQ(log.calls, (Strings{"cell(4):", "cell(5):half", "add:" + longText, "end:" + longText,
                                "record:" + longText, "count:7", "count:123456789012",
                                "working:Working ", "add:w", "record:" + longText, "add:==="}));
  EXPECT_TRUE(first.reached);
  EXPECT_EQ(first.includeCopy, std::string(300, 'i'));
  const TapedLineEnd second = playLine(at, end, 8, log, log);
  EXPECT_EQ(second.outcome, LineOutcome::abandoned);
  EXPECT_EQ(second.includeCopy, "");  // a copy counts only on a complete line
  // Here at already equals end, so the loop does not run and reached stays false.
  EXPECT_FALSE(playLine(at, end, 9, log, log).reached);
}

}  // namespace
}  // namespace qx::scan
