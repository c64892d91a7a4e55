/*
 * Runs the printer menu from scripted keys and checks the device stored, the screen rows and how
 * often a prompt came. The settings are inspected after the dialog returns, while a hook on the
 * keyboard flush gives a view of the hidden page in between.
 */
#include "setup/printer_menu.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::setup {
namespace {

using platform::testing::TestHost;

constexpr char kChoice[] = " WHICH PRINTER ?    ENTER CHOICE ";

TEST(PrinterMenu, ShowsThreePortsAndStoresTheConfirmedOne) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  settings.printerDevice = "lpt1:";
  host.type("2y");
  choosePrinter(ctx, settings);
  EXPECT_EQ(settings.printerDevice, "lpt2:");
  EXPECT_EQ(host.pictureRow(0, 9).substr(19, 33), "  1 : Line Printer     :  LPT1:  ");
  EXPECT_EQ(host.pictureRow(0, 11).substr(19, 33), "  2 : Line Printer     :  LPT2:  ");
  EXPECT_EQ(host.pictureRow(0, 13).substr(19, 33), "  3 : Line Printer     :  LPT3:  ");
  EXPECT_EQ(host.pictureRow(0, 22), kChoice + std::string(80 - 33, ' '));
  EXPECT_EQ(host.pictureRow(1, 22).substr(0, 62),
            "lpt2:  selected    Is this the correct printer ? Y('cr')/N    ");
  EXPECT_EQ(host.visiblePages.front(), 2);
  EXPECT_EQ(host.console().visiblePage(), 0);
  EXPECT_EQ(host.console().activePage(), 0);
}

TEST(PrinterMenu, NumbersOutsideTheTableRedrawTheMenu) {
  for (const char* key : {"0", "4", "9", "a", "\r"}) {
    TestHost host;
    session::Session ctx(host);
    SetupState settings;
    // The bad key costs one drawing; 1 then picks the port and Enter confirms it, so the prompt is
    // seen twice.
    host.type(std::string(key) + "1\r");
    choosePrinter(ctx, settings);
    EXPECT_EQ(settings.printerDevice, "lpt1:") << key;
    EXPECT_EQ(host.picturesWith(kChoice), 2) << key;
  }
}

TEST(PrinterMenu, TheKeyIsEchoedAsTheNumberItCountsAs) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  std::vector<std::string> prompts;
  // The menu flushes the keyboard before it clears the page, so the echo is still there.
  host.keys.onFlush = [&] { prompts.push_back(host.console().rowText(2, 22).substr(0, 36)); };
  host.type(
      "x"
      "7"
      "1y");
  choosePrinter(ctx, settings);
  ASSERT_GE(prompts.size(), 3u);
  // Entry 0 is from the first drawing, before a key was read; entries 1 and 2 hold the echoes of
  // x, which counts as 0, and of 7.
  EXPECT_EQ(prompts[1], std::string(kChoice) + " 0 ");
  EXPECT_EQ(prompts[2], std::string(kChoice) + " 7 ");
}

TEST(PrinterMenu, ConfirmationAnswers) {
  TestHost host;
  session::Session ctx(host);
  SetupState settings;
  // "x" asks again without the menu; "N" shows the menu with the rejected name stored.
  host.type(
      "3x"
      "N"
      "1"
      "y");
  settings.printerDevice = "lpt2:";
  choosePrinter(ctx, settings);
  EXPECT_EQ(settings.printerDevice, "lpt1:");
  // The menu is drawn for 3 and again after N; lpt3 is asked about twice because of x, and the
  // final lpt1 replaces it.
  EXPECT_EQ(host.picturesWith(kChoice), 2);
  EXPECT_EQ(host.picturesWith("lpt3:  selected"), 2);
}

}  // namespace
}  // namespace qx::setup
