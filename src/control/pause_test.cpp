#include "control/pause.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control/run_context.h"
#include "platform/testing_host.h"

namespace qx::control {
namespace {

using platform::testing::pagePicture;
using platform::testing::TestHost;
using platform::testing::trimmedPage;

const platform::Key kEscKey(1, platform::kEsc);

struct PauseTest : ::testing::Test {
  TestHost host;
  RunContext ctx{host};

  // The progress row is still pending when the menu opens: it belongs to the working screen.
  void SetUp() override { host.console().deferLineProgress(50); }
  std::string page(int n) { return trimmedPage(host.console().pageText(n)); }
  std::string workingScreen() { return pagePicture({{20, 1, " TESTING LINE #  50"}}); }
  std::string menuScreen(std::string_view echoed = "") {
    return pagePicture(
        {{9, 1, "                               Program Is Paused"},
         {11, 1, "              Enter 's' cr To stop this program and return to DOS"},
         {13, 1, "                    Enter 'r' cr To restart at the beginning"},
         {15, 1, "                            Enter 'c' cr To continue"},
         {19, 30, " Enter  s /c/ r "},
         {19, 46, echoed}});
  }
};

TEST_F(PauseTest, ContinueRestoresTheWorkingScreen) {
  for (std::string_view key : {"c", "C"}) {
    host.pictures.clear();
    host.type(key);
    pauseMenu(ctx);
    ASSERT_EQ(host.pictures.size(), 1u);
    EXPECT_EQ(host.visiblePages[0], 1);
    EXPECT_EQ(trimmedPage(host.pictures[0]), menuScreen());
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    EXPECT_EQ(page(0), workingScreen());
    EXPECT_EQ(page(1), pagePicture({}));
    EXPECT_FALSE(ctx.control.pauseMenuOpen);
  }
}

TEST_F(PauseTest, StopEndsWithStatusThreeAfterASecond) {
  for (std::string_view key : {"s", "S"}) {
    host.clockFake.sleeps.clear();
    host.type(key);
    try {
      pauseMenu(ctx);
      FAIL() << "menu returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{1});
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    // The echoed key stands after the prompt during the last second.
    EXPECT_EQ(trimmedPage(host.pictures.back()), menuScreen("S"));
    EXPECT_FALSE(ctx.control.pauseMenuOpen);
  }
}

TEST_F(PauseTest, RestartClosesTheRunsFilesAndStartsAfresh) {
  for (std::string_view key : {"r", "R"}) {
    host.dosFake.closed.clear();
    host.dosFake.put("PROG.BAS", "");
    ctx.scan.workFile = host.dosFake.openOutput("PROG.$$4");
    ctx.setup.outputChannel = host.dosFake.openOutput("LPT1:");
    ctx.scan.sources[1] = host.dosFake.openInput("PROG.BAS");
    host.type(key);
    EXPECT_THROW(pauseMenu(ctx), RestartRequested);
    std::vector<std::string> closed = host.dosFake.closed;
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string>{"LPT1:", "PROG.$$4"}));
    EXPECT_FALSE(ctx.scan.workFile);
    EXPECT_FALSE(ctx.setup.outputChannel);
    EXPECT_FALSE(ctx.scan.sources[1]);
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    EXPECT_EQ(page(1), pagePicture({}));
  }
}

TEST_F(PauseTest, AnyOtherKeyDrawsTheMenuAgain) {
  host.type("x");
  host.press(platform::extendedKey(platform::kScanUp));
  host.type("c");
  pauseMenu(ctx);
  ASSERT_EQ(host.pictures.size(), 3u);
  for (const std::string& pic : host.pictures) EXPECT_EQ(trimmedPage(pic), menuScreen());
  EXPECT_EQ(page(0), workingScreen());
}

TEST_F(PauseTest, MonochromeDrawsOnTheWorkingScreen) {
  ctx.control.monochromeDisplay = true;
  host.type("c");
  pauseMenu(ctx);
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.visiblePages[0], 0);
  EXPECT_EQ(trimmedPage(host.pictures[0]), menuScreen());
  EXPECT_EQ(page(0), pagePicture({}));  // cleared until the program writes again
}

TEST_F(PauseTest, PollOpensTheMenuOnlyOnceArmedAndOnAPauseKey) {
  host.press(kEscKey);
  host.type("c");
  pollPauseKeys(ctx);  // not armed: the key stays for whoever reads next
  EXPECT_EQ(host.keys.keys.size(), 2u);
  EXPECT_TRUE(host.pictures.empty());

  armPauseKeys(ctx);
  pollPauseKeys(ctx);
  EXPECT_TRUE(host.keys.keys.empty());
  EXPECT_EQ(host.pictures.size(), 1u);

  host.press(platform::extendedKey(platform::kScanScrollLock));
  host.type("c");
  pollPauseKeys(ctx);
  EXPECT_EQ(host.pictures.size(), 2u);

  host.type("a");
  pollPauseKeys(ctx);
  EXPECT_EQ(host.pictures.size(), 2u);
  EXPECT_EQ(host.keys.keys.size(), 1u);
  EXPECT_EQ(page(0), workingScreen());
}

TEST_F(PauseTest, MenuIsNotOpenedOnTopOfItself) {
  armPauseKeys(ctx);
  // A step polling the traps while the menu waits must not open a second menu.
  host.keys.onRead = [this] { pollPauseKeys(ctx); };
  host.press(kEscKey);
  host.press(kEscKey);
  host.type("c");
  pollPauseKeys(ctx);
  // The second Escape reached the menu as an ordinary key: one redraw, then "c".
  EXPECT_EQ(host.pictures.size(), 2u);
  EXPECT_TRUE(host.keys.keys.empty());
  EXPECT_FALSE(ctx.control.pauseMenuOpen);
  EXPECT_EQ(page(0), workingScreen());
}

}  // namespace
}  // namespace qx::control
