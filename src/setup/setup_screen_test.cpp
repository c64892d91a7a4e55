/*
 * Plays whole printer setups with typed keys against a fake host and compares the settings, the
 * screens shown, the bytes sent to the printer and the saved file. The first group covers the
 * menu: defaults, key 4, the submenus and saving. The second makes the printer fail and follows
 * the recovery through retry, reselection, quitting and the monochrome display. Keys are queued
 * before the run starts, so their order in each string must match the order of the prompts.
 */
#include "setup/setup_screen.h"

#include <gtest/gtest.h>

#include "control/error_screen.h"
#include "control/run_program.h"
#include "platform/testing_host.h"
#include "session/session.h"
#include "setup/printer_setup.h"

namespace qx::setup {
namespace {

using platform::testing::TestHost;

constexpr char kPath[] = "C:\\TOOLS\\$tovim.qk$";
constexpr char kMenuPrompt[] = "    Enter Number to change  or  'cr' to accept all Above :";

// Expects six values, to complete the twelve the reader wants. The same text serves as input and
// as the expected result of a save.
std::string setupFile(const std::vector<std::string>& values) {
  std::string text = std::string(kPath) + "\r\nQuorvex Program\r\n";
  for (const auto& v : values) text += v + "\r\n";
  return text + "Printer Setup 1\r\nQX-SETUP-01\r\n01-02-2026\r\n03:04:05\r\n";
}

// A fresh machine and state for one setup. The host is declared before the session because the
// session is built from it and members are initialised in order of declaration.
struct SetupRun {
  TestHost host;
  session::Session ctx{host};
  SetupState settings;
  output::OutputState output;
  explicit SetupRun(bool mono = false) {
    control::installScreens(ctx, {});
    ctx.monochromeDisplay = mono;
  }
  void setup() { runPrinterSetup(ctx, settings, output, kPath); }
};

TEST(SetupScreen, FirstRunAcceptedAtOnce) {
  SetupRun r;
  // Starts away from 0, so that the 0 found afterwards proves the notice has reset it.
  r.output.rows.lineCounter = 12;
  r.host.type("\r\r");  // the menu, the top-of-form notice
  r.setup();
  const auto& s = r.settings;
  const auto& page = r.output.page;
  EXPECT_EQ(s.printerDevice, "lpt1:");
  EXPECT_EQ(page.layoutWidth, 132);
  EXPECT_EQ(s.pageLength, 66);
  // 66 lines less the 6 held back.
  EXPECT_EQ(page.printableLines, 60);
  EXPECT_EQ(s.linesPerInch, 6);
  EXPECT_EQ(s.otherLinesPerInch, 8);
  EXPECT_EQ(page.formFeedText, "");
  EXPECT_FALSE(r.host.dosFake.has(kPath));  // nothing changed, so no setup file
  ASSERT_TRUE(r.output.channel);
  EXPECT_EQ(r.host.dosFake.file("LPT1:"), "\x11\r");
  EXPECT_EQ(r.output.rows.lineCounter, 0);
  // The recovery handler must be gone once the printer has accepted its first bytes.
  EXPECT_TRUE(r.ctx.errors.handlers.empty());

  // The menu, cell by cell.
  ASSERT_EQ(r.host.pictures.size(), 2u);
  // One picture shows the menu and the other the notice.
  EXPECT_EQ(r.host.visiblePages[0], 2);
  auto row = [&](int n) { return r.host.pictureRow(0, n); };
  EXPECT_EQ(row(5).substr(0, 49), "                             Program Setup Screen");
  EXPECT_EQ(row(8), "    1: Current Printer      :   lpt1:" + std::string(43, ' '));
  // Values from column 39; a number's digits from column 40.
  EXPECT_EQ(row(10).substr(0, 43),
            "    2: Page Width (chars)          :  "
            " 132 ");
  // The stored length is 66, but with no form feed text the row shows the words in place of the
  // number.
  EXPECT_EQ(row(12).substr(0, 67),
            "    3: Page Length (lines)         :  "
            "Page Format Control Disabled ");
  EXPECT_EQ(row(14).substr(0, 41),
            "    4: Printing Lines Per Inch     :  "
            " 6 ");
  EXPECT_EQ(row(22).substr(0, 58), kMenuPrompt);
  for (int blank : {1, 6, 7, 9, 11, 13, 15, 23, 24}) EXPECT_EQ(row(blank), std::string(80, ' '));

  // The notice, on page 3.
  EXPECT_EQ(r.host.visiblePages[1], 3);
  auto notice = [&](int n) { return r.host.pictureRow(1, n); };
  // Offsets in a row start at 0 and columns at 1, so offset 27 is column 28.
  EXPECT_EQ(notice(2).substr(27, 24), "Selected Printer : lpt1:");
  EXPECT_EQ(notice(4).substr(25, 29), " Do Not Turn The Printer Off ");
  EXPECT_EQ(notice(6).substr(38, 2), "OR");
  EXPECT_EQ(notice(8).substr(17, 46), " Make It Not Ready Till The Program Has Ended ");
  EXPECT_EQ(notice(12).substr(25, 25), " SET PAPER TO TOP OF FORM");
  EXPECT_EQ(notice(22).substr(27, 19), " 'CR'  TO CONTINUE ");
  EXPECT_EQ(r.host.display.bells, 1);
  // The menu and the notice were drawn on pages 2 and 3; the program gets page 0 back for both
  // drawing and display.
  EXPECT_EQ(r.host.console().activePage(), 0);
  EXPECT_EQ(r.host.console().visiblePage(), 0);
}

TEST(SetupScreen, Key4ConvertsTheLengthToTheOtherSpacing) {
  struct Case {
    // 67 * 8 / 6 is 89.33 and rounds to 89; 89 * 6 / 8 is 66.75 and rounds back to 67. 66 and 51
    // convert without a remainder.
    int length, converted;
  } cases[] = {{66, 88}, {67, 89}, {51, 68}};
  for (const auto& c : cases) {
    SetupRun r;
    r.host.dosFake.put(
        kPath, setupFile({"lpt1:", " " + std::to_string(c.length), " 80", " 6", " 8", "\f"}));
    // The first 4 converts, the second converts back; one Enter is for the menu, one for the
    // notice.
    r.host.type("44\r\r");
    r.setup();
    // Picture 1 is the menu between the two conversions, the one moment when the length at 8 lines
    // per inch can be seen.
    EXPECT_EQ(r.host.pictureRow(1, 12).substr(38, 4), " " + std::to_string(c.converted) + " ");
    EXPECT_EQ(r.host.pictureRow(1, 14).substr(38, 3), " 8 ");
    EXPECT_EQ(r.settings.pageLength, c.length) << "back at 6 lines per inch";
    EXPECT_EQ(r.settings.linesPerInch, 6);
    // Changed, so saved, even though the values came back.
    EXPECT_NE(r.host.dosFake.file(kPath).find("lpt1:\r\n " + std::to_string(c.length) + "\r\n"),
              std::string::npos);
  }
  // Page format control stays off.
  SetupRun off;
  // A single 4 this time, so the length stays at 88 and 82 lines are printable. The number changes
  // although the menu does not show it.
  off.host.type("4\r\r");
  off.setup();
  EXPECT_EQ(off.settings.pageLength, 88);
  EXPECT_EQ(off.output.page.printableLines, 82);
  EXPECT_EQ(off.output.page.formFeedText, "");
}

TEST(SetupScreen, DefaultsForMissingOrZeroSettings) {
  SetupRun r;
  // No spacing: both spacings and the length are reset, whatever length was stored.
  r.host.dosFake.put(kPath, setupFile({"", " 77", " 0", " 0", " 8", "\f"}));
  // No key changes anything here, so the values below come from the defaults alone.
  r.host.type("\r\r");
  r.setup();
  const auto& s = r.settings;
  const auto& page = r.output.page;
  EXPECT_EQ(s.printerDevice, "lpt1:");
  EXPECT_EQ(s.pageLength, 66);
  EXPECT_EQ(page.layoutWidth, 132);
  EXPECT_EQ(s.linesPerInch, 6);
  EXPECT_EQ(s.otherLinesPerInch, 8);
  // The form feed text has no default: an empty one is a valid setting, and a stored one is kept
  // even when the length is reset.
  EXPECT_EQ(page.formFeedText, "\f");
  EXPECT_EQ(r.host.pictureRow(0, 12).substr(38), " 66 " + std::string(38, ' '));

  SetupRun kept;
  // Usable values are left alone, including a length of 70 that belongs to neither default.
  kept.host.dosFake.put(kPath, setupFile({"lpt3:", " 70", " 96", " 8", " 6", ""}));
  kept.host.type("x\r\r");  // another key only redraws
  kept.setup();
  EXPECT_EQ(kept.settings.printerDevice, "lpt3:");
  EXPECT_EQ(kept.settings.pageLength, 70);
  EXPECT_EQ(kept.output.page.layoutWidth, 96);
  EXPECT_EQ(kept.settings.linesPerInch, 8);
  EXPECT_EQ(kept.host.picturesWith("Program Setup Screen"), 2);
  // Only the printer was opened for output: a redraw does not count as a change, so the setup file
  // was not written.
  EXPECT_EQ(kept.host.dosFake.outputOpens, std::vector<std::string>{"LPT3:"});
}

TEST(SetupScreen, ChangesGoThroughTheSubMenusAndAreSaved) {
  SetupRun r;
  // Printer 2, width 80, length item 1 (which turns page format control on).
  r.host.type(
      "12y"
      "22y"
      "31y"
      "\r"
      "\r");
  // In each group of keys the first picks the menu line, the second the item, and y confirms it.
  r.setup();
  const auto& s = r.settings;
  const auto& page = r.output.page;
  EXPECT_EQ(s.printerDevice, "lpt2:");
  EXPECT_EQ(page.layoutWidth, 80);
  EXPECT_EQ(s.pageLength, 66);
  EXPECT_EQ(page.formFeedText, "\f");
  EXPECT_EQ(r.host.dosFake.file("LPT2:"), "\x11\r");
  // The length is still 66, yet the form feed is now stored with it: choosing a length is what
  // turned the control on.
  EXPECT_EQ(r.host.dosFake.file(kPath), setupFile({"lpt2:", " 66", " 80", " 6", " 8", "\f"}));
  // The last menu shows what was chosen.
  EXPECT_EQ(r.host.pictureRow(-2, 8).substr(32, 5), "lpt2:");
  // Negative picture numbers count from the end: -1 is the notice, -2 the last menu.
  EXPECT_EQ(r.host.pictureRow(-2, 10).substr(38, 4), " 80 ");
  EXPECT_EQ(r.host.pictureRow(-2, 12).substr(38, 4), " 66 ");
}

TEST(SetupScreen, AConversionBeyondTheFieldIsAnOverflow) {
  SetupRun r;
  // 30000 * 8 / 6 is 40000, more than a 16-bit field can hold.
  r.host.dosFake.put(kPath, setupFile({"lpt1:", " 30000", " 80", " 6", " 8", ""}));
  r.host.type("4");
  try {
    r.setup();
    FAIL() << "no error";
  } catch (const platform::DosError& e) {
    // The error arises in the menu, before the printer recovery is armed, so it reaches the
    // caller.
    EXPECT_EQ(e.number, 6);
  }
}

// The printer recovery: error screen, then reselect or retry.
TEST(PrinterRecovery, RetryOpensThePrinterAgain) {
  SetupRun r;
  // One error is queued, so the first open fails and the repeated one succeeds.
  r.host.dosFake.openErrors["LPT1:"] = {24};
  r.host.type(
      "\r"
      "\r"
      "n\r"
      "\r");  // menu, error screen, reselect question, notice
  r.setup();
  EXPECT_EQ(r.host.dosFake.outputOpens, (std::vector<std::string>{"LPT1:", "LPT1:"}));
  EXPECT_EQ(r.host.dosFake.file("LPT1:"), "\x11\r");
  EXPECT_TRUE(r.ctx.errors.handlers.empty());
  // The question stands over the setup screen as last drawn, on page 2.
  const int question = 2;
  EXPECT_EQ(r.host.visiblePages[question], 2);
  EXPECT_EQ(r.host.pictureRow(question, 1),
            std::string(23, ' ') + "PRINTER SELECTED WAS lpt1:" + std::string(31, ' '));
  EXPECT_EQ(r.host.pictureRow(question, 22).substr(0, 43),
            "DO YOU WANT TO RESELECT THE PRINTER  Y/N ? ");
  // The menu's title is still in row 5: with several pages the question does not clear the screen.
  EXPECT_EQ(r.host.pictureRow(question, 5).substr(29, 20), "Program Setup Screen");
}

TEST(PrinterRecovery, AFailedFirstWriteIsRetriedAlone) {
  SetupRun r;
  r.host.dosFake.writeErrors["LPT1:"] = {27};
  r.host.type(
      "\r"
      "\r"
      "n\r"
      "\r");
  r.setup();
  // One open in total. The write failed after it, and the retry covers the write alone.
  EXPECT_EQ(r.host.dosFake.outputOpens, std::vector<std::string>{"LPT1:"});
  // The two bytes appear once, so the failed attempt left nothing behind.
  EXPECT_EQ(r.host.dosFake.file("LPT1:"), "\x11\r");
}

TEST(PrinterRecovery, ReselectGoesBackToTheMenuWithoutReloading) {
  SetupRun r;
  r.host.dosFake.put(kPath, setupFile({"lpt3:", " 66", " 80", " 6", " 8", ""}));
  r.host.dosFake.openErrors["LPT3:"] = {25};
  // Menu; error screen; "y"; the menu again: printer 2; Enter; notice.
  r.host.type(
      "\r"
      "\r"
      "y\r"
      "12y"
      "\r"
      "\r");
  // The reloaded file would bring lpt3 back; the choice must stand.
  r.setup();
  EXPECT_EQ(r.settings.printerDevice, "lpt2:");
  // The setup file comes last because the new printer counts as a change and saving waits until
  // the printer has worked.
  EXPECT_EQ(r.host.dosFake.outputOpens,
            (std::vector<std::string>{"LPT3:", "LPT2:", platform::testing::MemoryDos::key(kPath)}));
  EXPECT_EQ(r.host.dosFake.file("LPT2:"), "\x11\r");
  // The first menu, the question standing over it, the menu drawn again, and the menu after
  // printer 2 was chosen.
  EXPECT_EQ(r.host.picturesWith("Program Setup Screen"), 4);
  EXPECT_TRUE(r.ctx.errors.handlers.empty());
}

TEST(PrinterRecovery, QuitOrAnUnclassedErrorEndsTheRun) {
  struct Case {
    int error;
    // Error 27 offers a way on and is ended by the user's q; error 5 ends the run after a plain
    // Enter.
    const char* answer;
  } cases[] = {{27, "q\r"}, {5, "\r"}};
  for (const auto& c : cases) {
    SetupRun r;
    r.host.dosFake.openErrors["LPT1:"] = {c.error};
    r.host.type(std::string("\r") + c.answer);
    try {
      r.setup();
      FAIL() << "no exit";
    } catch (const session::ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(r.host.console().rowText(0, 1).substr(0, 15), "program error  ") << c.error;
    // No success disarmed the handler here; leaving setupScreen by the exception did.
    EXPECT_TRUE(r.ctx.errors.handlers.empty());
  }
}

TEST(PrinterRecovery, MonochromeDrawsEverythingOnPage0) {
  SetupRun r(true);
  r.host.dosFake.openErrors["LPT1:"] = {24};
  // The menu, the error screen, y to reselect, the menu accepted unchanged, and the notice.
  r.host.type(
      "\r"
      "\r"
      "y\r"
      "\r"
      "\r");
  r.setup();
  // The hidden pages 2 and 3 are not used on this display.
  for (int page : r.host.visiblePages) EXPECT_EQ(page, 0);
  EXPECT_TRUE(r.ctx.monochromeDisplay);
  EXPECT_EQ(r.host.picturesWith("PRINTER SELECTED WAS lpt1:"), 1);
  // The question clears the screen first; the menu comes back after it.
  EXPECT_EQ(r.host.picturesWith("Program Setup Screen"), 2);
}

}  // namespace
}  // namespace qx::setup
