/*
 * Drives promptLine on a scripted host and checks the screen, the cursor, the bell count and the
 * exit. Scripted keys outlive the flush that precedes the wait, which lets a test queue them
 * beforehand.
 */
#include "session/prompt_line.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::session {
namespace {

using platform::testing::TestHost;

TEST(PromptLine, ClearsTheRowAndReportsARowOutsideTheScreenAs22) {
  struct Case {
    int row, expected;
  } cases[] = {{0, 22}, {24, 22}, {25, 22}, {-3, 22}, {1, 1}, {23, 23}, {22, 22}};
  for (const auto& c : cases) {
    TestHost host;
    Session ctx(host);
    auto& con = host.console();
    // The x's make a blank row proof of clearing, and the cursor parked at 5,5 makes its final
    // place proof of a move.
    con.locate(c.expected, 1);
    con.print(std::string(80, 'x'));
    con.locate(5, 5);
    int row = c.row;
    promptLine(ctx, row, 0);
    EXPECT_EQ(row, c.expected) << c.row;
    EXPECT_EQ(con.rowText(0, c.expected), std::string(80, ' ')) << c.row;
    EXPECT_EQ(con.cursorRow(), c.expected);
    EXPECT_EQ(con.cursorCol(), 1);
  }
}

TEST(PromptLine, WaitsForEnterBeepingForEveryKey) {
  TestHost host;
  Session ctx(host);
  host.type("ab\rz");
  promptLine(ctx, 22, 1);
  // One bell comes before each read: a, b and Enter make three, and z stays queued.
  EXPECT_EQ(host.display.bells, 3);
  EXPECT_EQ(host.keys.keys.size(), 1u);  // the key after Enter is left
  ASSERT_EQ(host.pictures.size(), 3u);
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(host.pictureRow(n, 22),
              std::string(27, ' ') + " 'CR'  TO CONTINUE " + std::string(34, ' '));
}

TEST(PromptLine, AnyOtherModeIsAMisuseThatEndsTheRun) {
  TestHost host;
  Session ctx(host);
  try {
    promptLine(ctx, 22, 2);
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  // Column 20 is offset 19 in the row text.
  EXPECT_EQ(host.console().rowText(0, 12).substr(19, 17), "improper function");
  EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{6});
}

}  // namespace
}  // namespace qx::session
