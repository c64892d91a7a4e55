/*
 * Tests the pause menu by queueing keys on a fake host and comparing what its screen pages held at
 * each wait with expected pictures. The first fixture leaves a working screen on page 0 and puts
 * real run state behind the close callback; the second draws a dialog question, to check that a
 * pause there gives the question back. Keys must be queued before the call under test, which reads
 * them in order.
 */
#include "control/pause.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control/run_files.h"
#include "control/run_program.h"
#include "platform/testing_host.h"
#include "session/pause.h"
#include "session/session.h"

namespace qx::control {
namespace {

using platform::testing::pagePicture;
using platform::testing::TestHost;
using platform::testing::trimmedPage;

const platform::Key kEscKey(1, platform::kEsc);

struct PauseTest : ::testing::Test {
  // Declared before the session, whose initializer needs a constructed host.
  TestHost host;
  session::Session ctx{host};
  scan::ScanState scan;
  report::ReportState report;
  output::OutputState output;
  std::function<void()> closeFiles = [this] { closeRunFiles(scan, report, output); };

  // The progress row is still pending when the menu opens: it belongs to the working screen.
  void SetUp() override {
    host.console().deferLineProgress(50);
    installScreens(ctx, closeFiles);
  }
  std::string page(int n) { return trimmedPage(host.console().pageText(n)); }
  std::string workingScreen() { return pagePicture({{20, 1, " TESTING LINE #  50"}}); }
  // The menu starts at row 8 with an empty line, so its title lands on row 9 and the choices on
  // rows 11, 13 and 15. The prompt is 16 characters from column 30, which puts the echoed key at
  // column 46.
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
    pauseMenu(ctx, closeFiles);
    // One picture means one wait for a key; it was taken before the echo, so the expected menu has
    // none.
    ASSERT_EQ(host.pictures.size(), 1u);
    EXPECT_EQ(host.visiblePages[0], 1);
    EXPECT_EQ(trimmedPage(host.pictures[0]), menuScreen());
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    EXPECT_EQ(page(0), workingScreen());
    // Page 1 is blank because the menu clears it before switching back to page 0.
    EXPECT_EQ(page(1), pagePicture({}));
    EXPECT_FALSE(ctx.pause.menuOpen);
  }
}

TEST_F(PauseTest, StopEndsWithStatusThreeAfterASecond) {
  for (std::string_view key : {"s", "S"}) {
    // Cleared each round, so the exact list below counts just this round's sleep.
    host.clockFake.sleeps.clear();
    host.type(key);
    try {
      pauseMenu(ctx, closeFiles);
      FAIL() << "menu returned";
    } catch (const session::ProgramExit& e) {
      EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{1});
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    // The echoed key stands after the prompt during the last second.
    EXPECT_EQ(trimmedPage(host.pictures.back()), menuScreen("S"));
    EXPECT_FALSE(ctx.pause.menuOpen);
  }
}

TEST_F(PauseTest, RestartClosesTheRunsFilesAndStartsAfresh) {
  for (std::string_view key : {"r", "R"}) {
    host.dosFake.closed.clear();
    host.dosFake.put("PROG.BAS", "");
    // A work file, an output channel and a source are all open, so a step left out of the closing
    // shows up below.
    report.workFile.startWriting("PROG.$$4", host.dosFake.openOutput("PROG.$$4"),
                                 platform::ThreadBudget(1));
    output.channel = host.dosFake.openOutput("LPT1:");
    scan.sources[1] = host.dosFake.openInput("PROG.BAS");
    host.type(key);
    EXPECT_THROW(pauseMenu(ctx, closeFiles), session::RestartRequested);
    std::vector<std::string> closed = host.dosFake.closed;
    // Sorting leaves the order of closing out of this test. The source is missing from the list
    // because closeRunFiles drops it with reset and makes no close call on it.
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string>{"LPT1:", "PROG.$$4"}));
    EXPECT_FALSE(report.workFile.writing());
    EXPECT_FALSE(output.channel);
    EXPECT_FALSE(scan.sources[1]);
    EXPECT_EQ(host.console().activePage(), 0);
    EXPECT_EQ(host.console().visiblePage(), 0);
    EXPECT_EQ(page(1), pagePicture({}));
  }
}

TEST_F(PauseTest, AnyOtherKeyDrawsTheMenuAgain) {
  // Three keys give three drawings: x and Up match no choice, c leaves. The echoed X is gone from
  // the next picture because each round starts by clearing the page.
  host.type("x");
  host.press(platform::extendedKey(platform::kScanUp));
  host.type("c");
  pauseMenu(ctx, closeFiles);
  ASSERT_EQ(host.pictures.size(), 3u);
  for (const std::string& pic : host.pictures) EXPECT_EQ(trimmedPage(pic), menuScreen());
  EXPECT_EQ(page(0), workingScreen());
}

TEST_F(PauseTest, MonochromeDrawsOnTheWorkingScreen) {
  ctx.monochromeDisplay = true;
  host.type("c");
  pauseMenu(ctx, closeFiles);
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

  // A key that is no pause key must stay queued: still two pictures, and the one key left.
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
  // A mark left set would keep later pause keys from opening the menu.
  EXPECT_FALSE(ctx.pause.menuOpen);
  EXPECT_EQ(page(0), workingScreen());
}

// A question of a dialog: drawn on hidden page 2 (page 0 on a monochrome display), in bright
// white, with the cursor after its prompt.
struct QuestionTest : PauseTest {
  void drawQuestion(bool mono) {
    ctx.monochromeDisplay = mono;
    armPauseKeys(ctx);
    auto& con = host.console();
    const int page = mono ? 0 : 2;
    con.setPages(page, page);
    // Attribute 15 differs from the menu's 7, so a colour not put back after the menu makes the
    // comparison fail.
    con.color(15, 0);
    con.cls();
    con.locate(5, 30);
    con.print("Program Setup Screen");
    con.locate(22, 1);
    con.print("    Enter Number :");
  }
};

TEST_F(QuestionTest, APauseKeyOpensTheMenuAtOnceAndTheKeyIsReadAgainAfterContinue) {
  for (bool mono : {false, true}) {
    for (const platform::Key& pause : {kEscKey, platform::extendedKey(platform::kScanScrollLock)}) {
      host.pictures.clear();
      host.visiblePages.clear();
      drawQuestion(mono);
      const platform::Console::Picture before = host.console().picture();
      host.press(pause);
      // The menu reads the c and the question reads the 1, so promptKey returns just the 1.
      host.type("c1");
      EXPECT_EQ(promptKey(ctx), "1");
      // The question, the menu over it, the question again as it was.
      ASSERT_EQ(host.pictures.size(), 3u);
      EXPECT_EQ(trimmedPage(host.pictures[1]), menuScreen());
      EXPECT_EQ(host.visiblePages[1], mono ? 0 : 1);
      EXPECT_EQ(host.pictures[2], host.pictures[0]);
      const platform::Console::Picture after = host.console().picture();
      EXPECT_EQ(after.active, mono ? 0 : 2);
      EXPECT_EQ(after.visible, mono ? 0 : 2);
      EXPECT_EQ(after.attr, before.attr);
      // Page numbers alone would not prove this: on a monochrome display the menu clears page 0,
      // where the question stands, so its contents have to be put back.
      EXPECT_TRUE(after.pages == before.pages);  // cells, colours and cursors
      EXPECT_FALSE(ctx.pause.menuOpen);
    }
  }
}

TEST_F(QuestionTest, StopAndRestartAtAQuestionDoWhatTheyAlwaysDo) {
  drawQuestion(false);
  host.press(kEscKey);
  host.type("s1");
  try {
    promptKey(ctx);
    FAIL() << "the question read a key";
  } catch (const session::ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  // The 1 typed after s is still queued; left there, it would answer the next question before the
  // Escape is read.
  host.keys.keys.clear();
  drawQuestion(false);
  host.press(kEscKey);
  host.type("r1");
  EXPECT_THROW(promptKey(ctx), session::RestartRequested);
  EXPECT_EQ(host.keys.keys.size(), 1u);  // the question never read its key
}

TEST_F(QuestionTest, APauseKeyInATypedLineOpensTheMenuOnceTheLineIsEntered) {
  for (bool mono : {false, true}) {
    host.pictures.clear();
    host.reasons.clear();
    drawQuestion(mono);
    host.console().locate(23, 1);
    host.script("y{Esc}es\nc");
    EXPECT_EQ(promptAnswer(ctx, " erase ? "), "yes");
    // One read for the whole line, then one for the menu's key; the Escape inside the line neither
    // splits the read nor enters the answer.
    EXPECT_EQ(host.reasons, (std::vector<std::string>{"line", "key"}));
    EXPECT_EQ(trimmedPage(host.pictures[1]), menuScreen());
    // The whole answer and its line end stand after the menu.
    const auto& con = host.console();
    EXPECT_EQ(con.activePage(), mono ? 0 : 2);
    EXPECT_EQ(con.visiblePage(), mono ? 0 : 2);
    // The prompt takes 9 characters and the answer 3; the thirteenth is a blank, so no trace of
    // the Escape follows.
    EXPECT_EQ(con.rowText(con.activePage(), 23).substr(0, 13), " erase ? yes ");
    EXPECT_EQ(con.rowText(con.activePage(), 5).substr(29, 20), "Program Setup Screen");
    EXPECT_EQ(con.cursorRow(), 24);
    EXPECT_EQ(con.cursorCol(), 1);
  }
}

TEST_F(QuestionTest, BeforeTheTrapsAreArmedAPauseKeyIsAnOrdinaryKey) {
  // drawQuestion is not used here, since it would arm the traps.
  host.press(kEscKey);
  EXPECT_EQ(promptKey(ctx), kEscKey);
  host.script("a{Esc}\n");
  EXPECT_EQ(promptAnswer(ctx, "? "), "a");
  // A menu would have added another key read to this list.
  EXPECT_EQ(host.reasons, (std::vector<std::string>{"key", "line"}));
}

}  // namespace
}  // namespace qx::control
