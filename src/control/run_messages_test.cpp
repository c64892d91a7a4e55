#include "control/run_messages.h"

#include <gtest/gtest.h>

namespace qx::control {
namespace {

using session::SourcePosition;

// The pass's bookkeeping as it goes: the main source, an include of 3 lines at its line 2,
// then at its line 4 (cumulative line 7) a second include, opened at `level` 2.
SourcePosition afterTwoIncludes() {
  SourcePosition p;
  p.level = 1;
  p.names[1] = "BIGMAIN.BAS";
  p.enterFile(1);
  p.physicalLineCount = 2;
  p.names[2] = "ONE.INC";
  p.enterFile(2);
  p.level = 2;
  p.physicalLineCount = 5;
  p.leaveFile(p.level--);
  p.physicalLineCount = 7;
  p.names[2] = "PART2.INC";
  p.enterFile(2);  // the open is under way: the level is still the including file's
  return p;
}

TEST(RunMessages, ErrorLinesNameTheFileAndLine) {
  SourcePosition opening = afterTwoIncludes();
  EXPECT_EQ(errorLine(opening, platform::DosError(53)),
            "qxref: PART2.INC (included at BIGMAIN.BAS line 4): error 53, file not found");

  SourcePosition inside = afterTwoIncludes();
  inside.level = 2;
  inside.physicalLineCount = 10;
  EXPECT_EQ(errorLine(inside, platform::DosError(57)),
            "qxref: PART2.INC line 3 (included at BIGMAIN.BAS line 4): error 57, device I/O error");

  SourcePosition main;
  main.level = 1;
  main.names[1] = "PROG.BAS";
  EXPECT_EQ(errorLine(main, platform::DosError(53)), "qxref: PROG.BAS: error 53, file not found");
  main.enterFile(1);
  main.physicalLineCount = 12;
  EXPECT_EQ(errorLine(main, platform::DosError(61)),
            "qxref: PROG.BAS line 12: error 61, disk full");
  // After the pass the line is no longer the one of a source.
  main.leaveFile(1);
  EXPECT_EQ(errorLine(main, platform::DosError(7)), "qxref: PROG.BAS: error 7, out of memory");

  // A device names itself; a name the screen alone knows is given in its words; the finder
  // has no source yet.
  EXPECT_EQ(errorLine(main, platform::DosError(27, "LPT1:", 0x29)),
            "qxref: LPT1: error 27, out of paper");
  EXPECT_EQ(errorLine(main, platform::DosError(72)), "qxref: PROG.BAS: error 72, disk media error");
  SourcePosition finder;
  finder.level = 1;
  EXPECT_EQ(errorLine(finder, platform::DosError(71)), "qxref: error 71, disk not ready");
}

TEST(RunMessages, SuccessLineNamesWhereTheListingWent) {
  SourcePosition p;
  p.names[1] = "DEMO.BAS";
  p.physicalLineCount = 29;
  p.recordCount = 132;
  session::RunRequests r;
  r.printerTargets = {{"lpt1", "lpt1.prn"}, {"lpt2", "-"}, {"lpt3", "|lpr -P x"}};
  EXPECT_EQ(successLine(p, r, "lpt1:"),
            "qxref: DEMO.BAS: 29 lines, 132 records; listing in lpt1.prn");
  EXPECT_EQ(successLine(p, r, "PRN"),
            "qxref: DEMO.BAS: 29 lines, 132 records; listing in lpt1.prn");
  EXPECT_EQ(successLine(p, r, "LPT2:"),
            "qxref: DEMO.BAS: 29 lines, 132 records; listing on standard output");
  EXPECT_EQ(successLine(p, r, "lpt3"),
            "qxref: DEMO.BAS: 29 lines, 132 records; listing sent to |lpr -P x");
  // A device the setup file named that is no printer: the name itself.
  EXPECT_EQ(successLine(p, r, "OUT.TXT"),
            "qxref: DEMO.BAS: 29 lines, 132 records; listing in OUT.TXT");
}

}  // namespace
}  // namespace qx::control
