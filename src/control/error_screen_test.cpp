/*
 * Checks the error screen alone, then the global handler that acts on its outcome. The fake host
 * takes a picture at each question and each timed wait, so the number of pictures also tells how
 * often the user was asked. Keys must be queued before the call, since the screen keeps asking
 * until it reads an empty answer or Q. Handler tests go through attempt, which catches the
 * DosError, calls the innermost armed handler and repeats the operation if that handler returns.
 */
#include "control/error_screen.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::control {
namespace {

using platform::testing::pagePicture;
using platform::testing::TestHost;
using platform::testing::trimmedPage;

// Repeats the prompt held privately by the error screen's source, so a change of wording has to be
// made in both places.
constexpr std::string_view kPrompt = "     <CR> OR <Q>  ? ";

struct ErrorScreenTest : ::testing::Test {
  TestHost host;
  session::Session ctx{host};

  // Gives the screen two distinct counters to report and puts text on page 0, so that a test can
  // tell whether the working screen survived.
  void SetUp() override {
    ctx.position.physicalLineCount = 12;
    ctx.position.recordCount = 34;
    auto& con = host.console();
    con.locate(5, 1);
    con.print("W:\\PROG.BAS");
  }
  std::string page(int n) { return trimmedPage(host.console().pageText(n)); }
  std::string workingScreen() { return pagePicture({{5, 1, "W:\\PROG.BAS"}}); }
};

TEST_F(ErrorScreenTest, FileNotFoundLeadsWithAnEmptyLineAndOffersReentry) {
  host.type("\r");
  EXPECT_EQ(showErrorScreen(ctx, platform::DosError(53)), session::kOutcomeReenter);

  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.visiblePages[0], 1);
  // Error 53 is one of the numbers preceded by an empty line, so it lands on row 11 instead of 10.
  // Centring on column 41 gives 41 - 2 / 2 = 40 for the digits and 41 - 14 / 2 = 34 for the text.
  // A printed number brings its own leading blank, hence two blanks after labels that already end
  // in one.
  EXPECT_EQ(trimmedPage(host.pictures[0]), pagePicture({{11, 40, "53"},
                                                        {12, 34, "FILE NOT FOUND"},
                                                        {13, 41, "3"},
                                                        {14, 26, "PRESS THE RETURN KEY TO REENTER"},
                                                        {15, 29, "THE CORRECT DATA (MAYBE)"},
                                                        {16, 26, "OR PRESS 'Q' TO END THE PROGRAM"},
                                                        {18, 34, "LINE  # =  12"},
                                                        {19, 29, "PROGRAM ADDRESS =  34"},
                                                        {20, 27, "CURRENT ERROR NUMBER = 53"},
                                                        {23, 1, kPrompt}}));
  // The working screen comes back as it was; the error page is cleared.
  EXPECT_EQ(host.console().activePage(), 0);
  EXPECT_EQ(host.console().visiblePage(), 0);
  EXPECT_EQ(page(0), workingScreen());
  EXPECT_EQ(page(1), pagePicture({}));
}

TEST_F(ErrorScreenTest, DeviceErrorNamesTheDeviceAndItsStatusInBinary) {
  host.type("\r");
  // The status 0x28 is 40, or 32 + 8, which gives 101000 in binary.
  EXPECT_EQ(showErrorScreen(ctx, platform::DosError(27, "LPT1:", 0x28)), session::kOutcomeRetry);

  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(trimmedPage(host.pictures[0]),
            pagePicture({{6, 26, "LAST DEVICE IN ERROR = LPT1:"},
                         {7, 32, "Error Code = 101000"},
                         {10, 40, "27"},
                         {11, 35, "OUT OF PAPER"},
                         {13, 41, "2"},
                         {14, 22, "CORRECT THE PROBLEM IF POSSIBLE ; THEN"},
                         {15, 20, "PRESS RETURN  KEY TO RETRY LAST INSTRUCTION"},
                         {16, 26, "OR PRESS 'Q' TO END THE PROGRAM"},
                         {18, 34, "LINE  # =  12"},
                         {19, 29, "PROGRAM ADDRESS =  34"},
                         {20, 27, "CURRENT ERROR NUMBER = 27"},
                         {23, 1, kPrompt}}));
}

// Without a text the number is not drawn at the top either, so rows 10 to 12 stay blank. The
// device lines are left out because they appear only for outcomes above fatal.
TEST_F(ErrorScreenTest, UnknownNumberHasNoTextAndIsFatalEvenWithADevice) {
  host.type("\r");
  EXPECT_EQ(showErrorScreen(ctx, platform::DosError(99, "LPT1:", 1)), session::kOutcomeFatal);

  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(trimmedPage(host.pictures[0]),
            pagePicture({{13, 41, "1"},
                         {14, 22, "PROGRAM PROBLEM;   PROGRAM IS STOPPING"},
                         {15, 15, "PRINT THE SCREEN IF YOU WANT TO SAVE THIS INFORMATION"},
                         {16, 25, "PRESS RETURN TO END THE PROGRAM8"},
                         {18, 34, "LINE  # =  12"},
                         {19, 29, "PROGRAM ADDRESS =  34"},
                         {20, 27, "CURRENT ERROR NUMBER = 99"},
                         {23, 1, kPrompt}}));
}

// The half length is rounded down before it is subtracted from 41. A single digit therefore stays
// at 41 - 0, and the 13 characters of OUT OF MEMORY start at 41 - 6 = 35.
TEST_F(ErrorScreenTest, TextTablePlacesNumberAndText) {
  struct Case {
    int number;
    int numberRow;
    int numberCol;
    int textCol;
    std::string_view text;
    int outcome;  // what an empty answer gives
  } cases[] = {
      {7, 10, 41, 35, "OUT OF MEMORY", session::kOutcomeFatal},
      {14, 10, 40, 32, "OUT OF STRING SPACE", session::kOutcomeFatal},
      {24, 10, 40, 34, "DEVICE TIME OUT", session::kOutcomeRetry},
      {25, 10, 40, 35, "DEVICE FAULT", session::kOutcomeRetry},
      {27, 10, 40, 35, "OUT OF PAPER", session::kOutcomeRetry},
      {53, 11, 40, 34, "FILE NOT FOUND", session::kOutcomeReenter},
      {55, 10, 40, 33, "FILE ALREADY OPEN", session::kOutcomeFatal},
      {57, 10, 40, 33, "DEVICE I/O ERROR", session::kOutcomeRetry},
      {58, 11, 40, 32, "FILE ALREADY EXISTS", session::kOutcomeReenter},
      {61, 10, 40, 37, "DISK FULL", session::kOutcomeReenter},
      {62, 10, 40, 34, "INPUT PAST END", session::kOutcomeFatal},
      {64, 10, 40, 35, "BAD FILE NAME", session::kOutcomeReenter},
      {67, 11, 40, 34, "TOO MANY FILES", session::kOutcomeReenter},
      {68, 10, 40, 32, "DEVICE UNAVAILABLE", session::kOutcomeRetry},
      {69, 10, 40, 26, "COMMUNICATIONS BUFFER OVERFLOW", session::kOutcomeFatal},
      {70, 10, 40, 33, "PERMISSION DENIED", session::kOutcomeFatal},
      {71, 10, 40, 34, "DISK NOT READY", session::kOutcomeRetry},
      {72, 10, 40, 33, "DISK MEDIA ERROR", session::kOutcomeRetry},
      {74, 10, 40, 32, "RENAME ACROSS DISKS", session::kOutcomeFatal},
      {75, 10, 40, 29, "PATH / FILE ACCESS ERROR", session::kOutcomeReenter},
      {76, 10, 40, 34, "PATH NOT FOUND", session::kOutcomeReenter},
  };
  for (const Case& c : cases) {
    // One host serves the whole table, so old pictures must go or index 0 would still show the
    // first case.
    host.pictures.clear();
    host.type("\r");
    EXPECT_EQ(showErrorScreen(ctx, platform::DosError(c.number)), c.outcome) << c.number;
    EXPECT_EQ(errorOutcome(c.number), c.outcome) << c.number;
    ASSERT_EQ(host.pictures.size(), 1u);
    const std::string& pic = host.pictures[0];
    auto row = [&](int r) { return pic.substr((r - 1) * 81, 80); };
    const std::string digits = std::to_string(c.number);
    // Screen columns count from 1 and string positions from 0, hence the 1 taken off.
    EXPECT_EQ(row(c.numberRow).find_first_not_of(' '), c.numberCol - 1u) << c.number;
    EXPECT_EQ(row(c.numberRow).substr(c.numberCol - 1, digits.size()), digits);
    EXPECT_EQ(row(c.numberRow + 1).find_first_not_of(' '), c.textCol - 1u) << c.number;
    EXPECT_EQ(row(c.numberRow + 1).substr(c.textCol - 1, c.text.size()), c.text);
    // The last character sits at textCol - 1 + size - 1. For FILE NOT FOUND that is 34 - 2 + 14 =
    // 46, and nothing may follow it on the row.
    EXPECT_EQ(row(c.numberRow + 1).find_last_not_of(' '), c.textCol - 2 + c.text.size());
    // Only the numbers led by an empty line are expected at row 11, and row 10 must then be blank.
    if (c.numberRow == 11) {
      EXPECT_EQ(row(10), std::string(80, ' '));
    }
  }
}

// Q overrides whatever outcome the number would give, in either case and after leading blanks. An
// empty answer keeps the number's own outcome, which is fatal for 5 because it is in neither the
// retry nor the re-enter list.
TEST_F(ErrorScreenTest, AnswersGiveTheirOutcomes) {
  struct Case {
    int number;
    std::string_view keys;
    int outcome;
  } cases[] = {
      {53, "q\r", session::kOutcomeQuit},   {27, "Q\r", session::kOutcomeQuit},
      {27, "\r", session::kOutcomeRetry},   {71, "\r", session::kOutcomeRetry},
      {76, "\r", session::kOutcomeReenter}, {5, "\r", session::kOutcomeFatal},
      {99, "q\r", session::kOutcomeQuit},   {53, "  q\r", session::kOutcomeQuit},
  };
  for (const Case& c : cases) {
    host.type(c.keys);
    EXPECT_EQ(showErrorScreen(ctx, platform::DosError(c.number)), c.outcome)
        << c.number << " " << c.keys;
    // Each case must use up its keys, since a leftover would answer the next case's question.
    EXPECT_TRUE(host.keys.keys.empty());
  }
}

TEST_F(ErrorScreenTest, AnyOtherAnswerAsksAgainOnTheSameScreen) {
  // Three answers are read: "x" and "quit" are refused, as only the single letter ends the run,
  // and the final empty one is accepted.
  host.type("x\rquit\r\r");
  EXPECT_EQ(showErrorScreen(ctx, platform::DosError(53)), session::kOutcomeReenter);

  ASSERT_EQ(host.pictures.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(host.visiblePages[i], 1);
    // Rows 1-22 unchanged; the prompt is written again at row 23.
    EXPECT_EQ(host.pictures[i].substr(0, 22 * 81), host.pictures[0].substr(0, 22 * 81));
    // Row 23 starts after 22 rows of 81 characters.
    EXPECT_EQ(host.pictures[i].substr(22 * 81, kPrompt.size()), kPrompt);
  }
  EXPECT_EQ(page(0), workingScreen());
}

TEST_F(ErrorScreenTest, MonochromeDrawsOnTheWorkingScreenAndLeavesItCleared) {
  // Set directly on a default host: the screen picks its page from this session flag and does not
  // ask the host.
  ctx.monochromeDisplay = true;
  host.type("\r");
  showErrorScreen(ctx, platform::DosError(53));
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.visiblePages[0], 0);
  EXPECT_NE(host.pictures[0].find("FILE NOT FOUND"), std::string::npos);
  EXPECT_EQ(host.pictures[0].find("PROG.BAS"), std::string::npos);
  // With drawing done on page 0 there is no untouched page to return to, so the working text is
  // lost and only the cleared screen remains.
  EXPECT_EQ(page(0), pagePicture({}));
  EXPECT_EQ(host.console().visiblePage(), 0);
}

TEST(ErrorScreen, BinaryDigitsHaveNoLeadingZeros) {
  // Zero still yields one digit because the loop body runs before the value is tested.
  EXPECT_EQ(binaryDigits(0), "0");
  EXPECT_EQ(binaryDigits(1), "1");
  EXPECT_EQ(binaryDigits(0x90), "10010000");
}

// The global handler, reached through the armed handlers as every host operation reaches it.
struct GlobalHandlerTest : ErrorScreenTest {};

TEST_F(GlobalHandlerTest, RetryPerformsTheFailedOperationAgain) {
  session::ArmedHandler armed(ctx, globalErrorHandler);
  int calls = 0;
  host.type("\r\r");
  // The unqualified call finds session's attempt through the type of ctx. Calls 1 and 2 fail and
  // each takes one Return from the queue, and call 3 returns 7, so two screens are shown.
  const int result = attempt(ctx, [&] {
    if (++calls < 3) throw platform::DosError(27, "LPT1:", 0x28);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(host.pictures.size(), 2u);
  EXPECT_EQ(page(0), workingScreen());
  // The two-second wait belongs to stopping, so a retry must not sleep.
  EXPECT_TRUE(host.clockFake.sleeps.empty());
}

TEST_F(GlobalHandlerTest, OtherOutcomesStopTheProgram) {
  struct Case {
    int number;
    std::string_view keys;
    std::string_view control;
  } cases[] = {
      {53, "\r", "CONTROL  3"},
      {27, "q\r", "CONTROL  0"},
      {99, "\r", "CONTROL  1"},
  };
  for (const Case& c : cases) {
    // A fresh host and session for each case, because stopping replaces the armed handlers and
    // leaves its message on page 0.
    TestHost h;
    session::Session run(h);
    h.type(c.keys);
    // Stays at -1 if no ProgramExit arrives, which then fails the check for status 1.
    int status = -1;
    {
      // Two guards, because each removes one entry when it is destroyed. The handler must replace
      // the entries and keep their number: if it emptied the list, the guards would pop from an
      // empty vector.
      session::ArmedHandler outer(run, globalErrorHandler);
      session::ArmedHandler inner(run, globalErrorHandler);
      try {
        attempt(run, [&] { throw platform::DosError(c.number); });
      } catch (const session::ProgramExit& e) {
        status = e.status;
      }
    }
    EXPECT_EQ(status, 1) << c.number;
    EXPECT_TRUE(run.errors.handlers.empty());
    EXPECT_EQ(h.clockFake.sleeps, std::vector<int>{2});
    const std::string stopped = pagePicture(
        {{1, 1, c.control}, {2, 1, "PROGRAM CANT RETRY THIS ERROR"}, {3, 1, "PROGRAM STOPPED"}});
    // The last picture is taken during the two-second wait, after the error screen has been
    // replaced by the stop message.
    EXPECT_EQ(trimmedPage(h.pictures.back()), stopped) << c.number;
    EXPECT_EQ(trimmedPage(h.console().pageText(0)), stopped);
  }
}

TEST_F(GlobalHandlerTest, AfterStoppingErrorsGoToTheHost) {
  session::ArmedHandler armed(ctx, globalErrorHandler);
  host.type("\r");
  EXPECT_THROW(attempt(ctx, [] { throw platform::DosError(53); }), session::ProgramExit);
  // Nothing asks the user any more: a further failure propagates as it is.
  try {
    // The guard is still in scope, but its entry now just throws the error on. Error 57 would
    // otherwise bring up the retry question.
    attempt(ctx, [] { throw platform::DosError(57, "LPT1:", 0); });
    FAIL() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, 57);
  }
  EXPECT_EQ(host.pictures.size(), 2u);  // the error screen and the 2-second wait only
}

}  // namespace
}  // namespace qx::control
