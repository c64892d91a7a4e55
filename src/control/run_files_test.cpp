#include "control/run_files.h"

#include <gtest/gtest.h>

#include "control/run_program.h"
#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::control {
namespace {

using platform::testing::TestHost;

TEST(RunFiles, TheWorkFileIsClosedBeforeTheChannelAndEveryFileIsDropped) {
  TestHost host;
  host.dosFake.put("C:\\A.BAS", "");
  host.dosFake.put("C:\\A.$$4", "");
  scan::ScanState scan;
  report::ReportState report;
  output::OutputState output;
  output.channel = host.dosFake.openOutput("LPT1:");
  report.workFile.startWriting("C:\\A.$$4", host.dosFake.openOutput("C:\\A.$$4"),
                               platform::ThreadBudget(1));
  scan.sources[1] = host.dosFake.openInput("C:\\A.BAS");
  closeRunFiles(scan, report, output);
  EXPECT_EQ(host.dosFake.closed, (std::vector<std::string>{"C:\\A.$$4", "LPT1:"}));
  EXPECT_FALSE(scan.sources[1]);
  EXPECT_FALSE(report.workFile.writing());
  EXPECT_FALSE(output.channel);
  closeRunFiles(scan, report, output);  // nothing left to close
  EXPECT_EQ(host.dosFake.closed.size(), 2u);
}

// The run closes what it opened however it ends: here the keys run out at the top-of-form
// notice, with the printer open, and the pause menu stops the pass, with the work file open.
TEST(RunFiles, EveryWayOutOfTheRunClosesItsFiles) {
  {
    TestHost host(3, "/n=C:\\A.BAS");
    host.dosFake.put("C:\\A.BAS", "X = 1\r\n");
    host.type("\r");
    session::Session session(host);
    EXPECT_THROW(runProgram(session), platform::InputExhausted);
    EXPECT_EQ(host.dosFake.closed, std::vector<std::string>{"LPT1:"});
  }
  {
    TestHost host(3, "/n=C:\\A.BAS");
    host.dosFake.put("C:\\A.BAS", "X = 1\r\n");
    host.type("\r\r");
    host.press(platform::Key(1, platform::kEsc));
    host.type("s");
    session::Session session(host);
    try {
      runProgram(session);
      FAIL() << "returned";
    } catch (const session::ProgramExit& e) {
      EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(host.dosFake.closed, (std::vector<std::string>{"C:\\A.$$4", "LPT1:"}));
  }
}

}  // namespace
}  // namespace qx::control
