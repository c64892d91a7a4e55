/*
 * Plays whole menu dialogs from scripted keys and checks the value returned, the pictures of the
 * screen and the pages used. Where an entry must be refused, the script goes on with a second
 * choice that has a different value, so the result shows whether the menu came back. Counting the
 * pictures that hold a prompt tells how often it was put.
 */
#include "setup/page_menus.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::setup {
namespace {

using platform::testing::TestHost;

// Halves go to the even neighbour, 80.5 to 80 and 81.5 to 82; 257 and 0 lie just outside the
// limits, and text without a number counts as 0.
TEST(PageWidth, TypedWidthsAreRoundedAndHeldTo1Through256) {
  struct Case {
    const char* typed;
    int expected;  // 96: the menu came back and item 3 was taken
  } cases[] = {{"256", 256}, {"300", 96},  {"257", 96}, {"0", 96},   {"abc", 96},
               {"80.5", 80}, {"81.5", 82}, {"1", 1},    {"1e9", 96}, {"-5", 96}};
  for (const auto& c : cases) {
    TestHost host;
    session::Session ctx(host);
    output::PageSettings page;
    host.type(std::string("4") + c.typed + "\r" + (c.expected == 96 ? "3y" : "y"));
    EXPECT_EQ(choosePageWidth(ctx, "lpt1:", false), c.expected) << c.typed;
    EXPECT_TRUE(host.keys.keys.empty()) << c.typed;
    EXPECT_EQ(host.picturesWith("ENTER PAPER NUMBER"), c.expected == 96 ? 2 : 1) << c.typed;
  }
}

TEST(PageWidth, MenuKeysAndConfirmation) {
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  // Enter and a non-item redraw; "n" starts again; a stray key repeats only the question.
  host.type(
      "\r5"
      "1n"
      "2xY");
  EXPECT_EQ(choosePageWidth(ctx, "lpt2:", false), 80);
  // Enter, 5, 1 and 2 each answer a menu, which makes four; the stray x makes the question about
  // 80 come twice.
  EXPECT_EQ(host.picturesWith("ENTER PAPER NUMBER"), 4);
  EXPECT_EQ(host.picturesWith(" Page Width =  80  Chars.  Is This Correct ? - Y('CR')/N  "), 2);
  // The title has 24 characters, so it starts in column (80 - 24) / 2 = 28, offset 27.
  EXPECT_EQ(host.pictureRow(0, 2).substr(27, 24), "Selected Printer : lpt2:");
  EXPECT_EQ(host.pictureRow(0, 6).substr(9, 52),
            "  1  :  Full 14 inch  Wide Paper     132 Char / Line");
  EXPECT_EQ(host.pictureRow(0, 12).substr(9, 37), "  4  :              Other Paper Width");
  EXPECT_EQ(host.visiblePages.front(), 2);
  EXPECT_EQ(host.console().activePage(), 0);
  EXPECT_EQ(host.console().visiblePage(), 0);
  EXPECT_EQ(page.formFeedText, "");  // the width menu leaves page format control alone
}

TEST(PageWidth, ALongDeviceNameShowsItsLast58Characters) {
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  std::string device = std::string(10, 'a') + std::string(58, 'b');
  host.type("1y");
  choosePageWidth(ctx, device, false);
  // 19 characters of heading and 58 of name make 77; (80 - 77) / 2 = 1.5 rounds to column 2,
  // leaving one blank before and two after.
  EXPECT_EQ(host.pictureRow(0, 2), " Selected Printer : " + std::string(58, 'b') + "  ");
}

TEST(PageLength, ItemsAreScaledToTheLinesPerInch) {
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  host.type("4y");
  // At 8 lines per inch 66 becomes 88, the length that the disabling item returns too, and 51
  // becomes 68.
  EXPECT_EQ(choosePageLength(ctx, page, "lpt1:", false, 8), 88);
  EXPECT_EQ(page.formFeedText, "");
  EXPECT_EQ(host.pictureRow(0, 6).substr(9, 53),
            "  1  :  LETTER  PAPER   11 Inch Long   88  lines/page");
  EXPECT_EQ(host.pictureRow(0, 8).substr(9, 53),
            "  2  :  SHORT PAPER    8.5 Inch Long   68  lines/page");
  EXPECT_NE(
      host.pictures.back().find("Page format control disabled -  Is This CORRECT  Y('cr')/N "),
      std::string::npos);

  TestHost six;
  session::Session ctx6(six);
  output::PageSettings page6;
  six.type("2\r");
  EXPECT_EQ(choosePageLength(ctx6, page6, "lpt1:", false, 6), 51);
  EXPECT_EQ(page6.formFeedText, "\f");
  EXPECT_EQ(six.picturesWith("paperlength =  51  Is This CORRECT  Y('cr')/N "), 1);
}

// 0.5 rounds to 0 and is refused, while 1.5 rounds to 2; 32767 is the largest 16-bit length, so
// 40000 brings the menu back.
TEST(PageLength, TypedLengthsHaveALowerLimitOnly) {
  struct Case {
    const char* typed;
    int expected;  // 66: the menu came back and item 1 was taken
  } cases[] = {{"1000", 1000}, {"0", 66},  {"-1", 66},       {"xyz", 66},
               {"0.5", 66},    {"1.5", 2}, {"32767", 32767}, {"40000", 66}};
  for (const auto& c : cases) {
    TestHost host;
    session::Session ctx(host);
    output::PageSettings page;
    host.type(std::string("3") + c.typed + "\r" + (c.expected == 66 ? "1y" : "y"));
    EXPECT_EQ(choosePageLength(ctx, page, "lpt1:", false, 6), c.expected) << c.typed;
    EXPECT_TRUE(host.keys.keys.empty()) << c.typed;
  }
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  host.type("3100\ry");
  choosePageLength(ctx, page, "lpt1:", false, 8);
  // Picture 0 is the menu and picture 1 the typed question, with the note on row 20 above it.
  EXPECT_EQ(host.pictureRow(1, 20).substr(0, 40), "Answer MUST be Based on   8   lines/inch");
  EXPECT_EQ(host.pictureRow(1, 22).substr(0, 32), "ENTER FULL PAGE LENGTH IN LINES ");
}

TEST(PageLength, DrawingTheMenuTurnsPageFormatControlBackOn) {
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  host.type(
      "\r"
      "4n"
      "1y");  // disabled, then rejected: the redraw turns it on again
  EXPECT_EQ(choosePageLength(ctx, page, "lpt1:", false, 6), 66);
  EXPECT_EQ(page.formFeedText, "\f");
  // One drawing each for Enter, for the rejected 4 and for the confirmed 1.
  EXPECT_EQ(host.picturesWith("ENTER PAPER NUMBER"), 3);
}

TEST(PageMenus, AMonochromeDisplayDrawsOnPage0) {
  TestHost host;
  session::Session ctx(host);
  output::PageSettings page;
  host.type(
      "1y"
      "1y");
  choosePageWidth(ctx, "lpt1:", true);
  choosePageLength(ctx, page, "lpt1:", true, 6);
  // Drawing page and visible page are one here, so no recorded page may differ from 0.
  for (int page : host.visiblePages) EXPECT_EQ(page, 0);
  EXPECT_NE(host.pictures.front().find("Other Paper Width"), std::string::npos);
}

}  // namespace
}  // namespace qx::setup
