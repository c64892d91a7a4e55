/*
 * Compares pictures with exact expected text, first directly and then through a log file that is
 * closed and reopened.
 */
#include "platform/screen/screen_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/screen/testing_display.h"

namespace qx::platform {
namespace {

TEST(ScreenLog, PicturesTheVisiblePageTrimmedInUtf8) {
  testing::FakeDisplay display;
  Console con{display};
  con.locate(2, 3);
  con.print("A\xc4\xc4 ");
  con.setPages(1, 1);
  con.print("hidden? no, visible");
  // Active and visible pages now differ, so the picture must follow the visible one.
  con.setActivePage(0);
  std::string pic = screenPicture(con, "key");
  EXPECT_EQ(pic.substr(0, 33), "--- key ---\nhidden? no, visible\n\n");

  con.setVisiblePage(0);
  // Row 1 is empty, row 2 has the text, and 23 empty rows follow.
  std::string expected = "--- end ---\n\n  A\u2500\u2500\n" + std::string(23, '\n');
  EXPECT_EQ(screenPicture(con, "end"), expected);

  std::string path = ::testing::TempDir() + "screen_log_test.log";
  // The log appends, so a file left by an earlier run would break the comparison.
  std::remove(path.c_str());
  {
    ScreenLog log(path);
    log.picture("unattached");  // nothing yet
    log.attach(con);
    log.picture("end");
  }
  {
    ScreenLog again(path);  // appends
    again.attach(con);
    again.picture("end");
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), expected + expected);
  EXPECT_THROW(ScreenLog("/nonexistent-dir/x.log"), std::runtime_error);
}

}  // namespace
}  // namespace qx::platform
