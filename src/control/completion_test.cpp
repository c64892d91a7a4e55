/*
 * Checks how a run ends: the erase question, a failing erase and the full closing sequence. Keys
 * are queued before each call because the code under test reads its answers from the fake host,
 * which also records removed files, closed channels and the current drive.
 */
#include "control/completion.h"

#include <gtest/gtest.h>

#include "control/error_screen.h"
#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::control {
namespace {

using platform::testing::pagePicture;
using platform::testing::TestHost;
using platform::testing::trimmedPage;

struct ClosingTest : ::testing::Test {
  TestHost host;
  // Must stay below host: members are built in declaration order and the session is constructed
  // from it.
  session::Session ctx{host};
  scan::ScanState scan;
  report::ReportState report;
  output::OutputState output;

  void SetUp() override {
    scan.workBaseName = "W:\\SRC\\PROG";
    // Fills the prompt row, so a question that did not clear it first would leave a visible tail.
    host.console().locate(22, 1);
    host.console().print("AN EARLIER QUESTION ON THE PROMPT ROW");
  }
};

TEST_F(ClosingTest, OnlyTheSingleLetterYErasesTheWorkFile) {
  struct Case {
    std::string_view answer;
    bool erased;
  } cases[] = {{"y", true}, {"Y", true},  {"  y", true}, {"yes", false},
               {"", false}, {"n", false}, {"y x", false}};
  for (const Case& c : cases) {
    host.dosFake.removed.clear();
    host.dosFake.put("W:\\SRC\\PROG.$$4", "");
    host.pictures.clear();
    host.type(c.answer);
    host.type("\r");
    askEraseWorkFile(ctx, scan.workBaseName);
    if (c.erased) {
      EXPECT_EQ(host.dosFake.removed, std::vector<std::string>{"W:\\SRC\\PROG.$$4"}) << c.answer;
    } else {
      EXPECT_TRUE(host.dosFake.removed.empty()) << c.answer;
    }
    ASSERT_EQ(host.pictures.size(), 1u);
    // A picture row takes 81 characters, 80 plus a separator, so row 22 starts at 21 * 81. The
    // question's 26 characters and 54 blanks fill it.
    EXPECT_EQ(host.pictures[0].substr(21 * 81, 80),
              std::string(" erase work file ?  y/n ? ") + std::string(54, ' '))
        << c.answer;
  }
}

TEST_F(ClosingTest, AFailedEraseGoesToTheArmedHandler) {
  session::ArmedHandler armed(ctx, globalErrorHandler);
  host.dosFake.put("W:\\SRC\\PROG.$$4", "");
  host.dosFake.removeErrors["W:\\SRC\\PROG.$$4"] = {53};
  // The first Return ends the answer "y", the second answers the error screen. Error 53 offers
  // re-entry, not a retry, so the global handler stops the program.
  host.type("y\r\r");
  EXPECT_THROW(askEraseWorkFile(ctx, scan.workBaseName), session::ProgramExit);
  EXPECT_TRUE(host.dosFake.removed.empty());
  EXPECT_NE(host.pictures[1].find("FILE NOT FOUND"), std::string::npos);
}

TEST_F(ClosingTest, CompletionRestoresTheDriveAndSaysDone) {
  output.channel = host.dosFake.openOutput("LPT1:");
  host.dosFake.drive = 'W';
  host.type("\r");
  try {
    // With no positions passed, the where-used outputs are skipped. No handler is armed either, so
    // a host error would escape as DosError and fail the test.
    completeRun(ctx, scan, report, output, "C:\\WORK");
    FAIL() << "returned";
  } catch (const session::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(host.dosFake.closed, std::vector<std::string>{"LPT1:"});
  EXPECT_EQ(host.dosFake.drive, 'C');
  EXPECT_EQ(host.display.bells, 1);
  EXPECT_TRUE(host.dosFake.removed.empty());
  const std::string row23 = host.console().rowText(0, 23);
  EXPECT_NE(row23.find("   Program Is DONE "), std::string::npos) << row23;
  EXPECT_EQ(host.console().cursorRow(), 24);
}

}  // namespace
}  // namespace qx::control
