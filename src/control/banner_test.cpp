/*
 * Runs the opening screen and the display check against a fake host and compares whole text pages.
 * The host keeps a picture, and the number of the page then visible, for each timed wait. The
 * pictures therefore prove what the user saw, while the console read afterwards proves what was
 * left behind.
 */
#include "control/banner.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::control {
namespace {

using platform::testing::pagePicture;
using platform::testing::TestHost;
using platform::testing::trimmedPage;

// The help lines carry their own leading blanks, so they are expected at column 1 and are not
// centred.
constexpr std::string_view kHelp1 =
    "         To Stop (pause) This Program Press The    : Scroll Lock   Key";
constexpr std::string_view kHelp2 =
    "                       Or The                      : Escape        Key";
constexpr std::string_view kHelp4 =
    "          The Control Break Key Will Stop the Program And Exit To DOS";

// Columns follow from centring on 80: the title has 15 characters, (80 - 15) / 2 = 32, and the
// version line has 32, (80 - 32) / 2 = 24.
std::string bannerPicture() {
  return pagePicture({{3, 32, "Quorvex Program"},
                      {4, 24, "Version 2.16   23 SEPTEMBER 1992"},
                      {20, 1, kHelp1},
                      {21, 1, kHelp2},
                      {23, 1, kHelp4}});
}

TEST(Banner, DrawnOnAHiddenPageThenShownForFourSeconds) {
  TestHost host;
  session::Session ctx(host);
  host.console().print("EARLIER");
  showBanner(ctx, "Quorvex Program", "23 SEPTEMBER 1992", "2.16");

  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.visiblePages[0], 2);
  EXPECT_EQ(trimmedPage(host.pictures[0]), bannerPicture());
  EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{4});
  EXPECT_EQ(host.console().activePage(), 0);
  EXPECT_EQ(host.console().visiblePage(), 0);
  // Page 2 is wiped after the wait, while page 0 was never drawn on and keeps its text.
  EXPECT_EQ(trimmedPage(host.console().pageText(2)), pagePicture({}));
  EXPECT_EQ(trimmedPage(host.console().pageText(0)), pagePicture({{1, 1, "EARLIER"}}));
}

TEST(Banner, EachLineIsCentredByItsOwnLength) {
  TestHost host;
  session::Session ctx(host);
  showBanner(ctx, "AB", "D", "V");  // (80 - 2) / 2, and (80 - 13) / 2 rounded down
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(trimmedPage(host.pictures[0]), pagePicture({{3, 39, "AB"},
                                                        {4, 33, "Version V   D"},
                                                        {20, 1, kHelp1},
                                                        {21, 1, kHelp2},
                                                        {23, 1, kHelp4}}));
}

TEST(Banner, MonochromeDrawsOnTheVisiblePage) {
  // The argument 7 gives a monochrome host. checkDisplay is not called first, so the banner must
  // pick page 0 without its help.
  TestHost host(7);
  session::Session ctx(host);
  showBanner(ctx, "Quorvex Program", "23 SEPTEMBER 1992", "2.16");
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.visiblePages[0], 0);
  EXPECT_EQ(trimmedPage(host.pictures[0]), bannerPicture());
  EXPECT_EQ(trimmedPage(host.console().pageText(0)), pagePicture({}));
}

TEST(DisplayCheck, ColourDisplayShowsNothing) {
  TestHost host;
  session::Session ctx(host);
  // Starts from the wrong value, so the test fails if the check merely leaves the flag alone.
  ctx.monochromeDisplay = true;
  host.console().print("KEEP");
  checkDisplay(ctx);
  EXPECT_FALSE(ctx.monochromeDisplay);
  EXPECT_TRUE(host.pictures.empty());
  EXPECT_TRUE(host.clockFake.sleeps.empty());
  EXPECT_EQ(trimmedPage(host.console().pageText(0)), pagePicture({{1, 1, "KEEP"}}));
}

TEST(DisplayCheck, MonochromeWarnsForSixSecondsAndGoesOn) {
  TestHost host(7);
  session::Session ctx(host);
  // The picture below is compared as a whole page, so this text must be cleared before the warning
  // is drawn.
  host.console().print("GONE");
  checkDisplay(ctx);
  EXPECT_TRUE(ctx.monochromeDisplay);
  EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{6});
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(trimmedPage(host.pictures[0]),
            pagePicture({{10, 5, "Active Display is Monochrome Display Adaptor."},
                         {11, 1, "    this program Needs a CGA to operate :"},
                         {12, 1, "  program  may not Function on this system"}}));
}

}  // namespace
}  // namespace qx::control
