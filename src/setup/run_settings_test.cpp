#include "setup/run_settings.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"
#include "setup/setup_screen.h"

namespace qx::setup {
namespace {

struct Settings {
  SetupState state;
  output::PageSettings page;
};

// The settings a first run starts from, with the run's own applied.
Settings applied(const session::RunRequests& requests) {
  platform::testing::TestHost host;
  session::Session session(host);
  Settings s;
  applyDefaults(s.state, s.page);
  applyRunSettings(session, requests, s.state, s.page);
  return s;
}

TEST(RunSettings, EachAsTheSetupScreenWouldMakeIt) {
  struct Case {
    const char* what;
    session::RunRequests requests;
    const char* printer;
    int width, length, lpi, otherLpi;
    bool formFeeds;
  };
  auto with = [](auto set) {
    session::RunRequests r;
    set(r);
    return r;
  };
  const Case cases[] = {
      {"nothing", {}, "lpt1:", 132, 66, 6, 8, false},
      {"printer 3", with([](auto& r) { r.printerChoice = 3; }), "lpt3:", 132, 66, 6, 8, false},
      {"width", with([](auto& r) { r.width = 256; }), "lpt1:", 256, 66, 6, 8, false},
      {"length", with([](auto& r) { r.length = 20; }), "lpt1:", 132, 20, 6, 8, true},
      // Key 4 scales the length to the other spacing, and the spacings change places.
      {"8 lpi", with([](auto& r) { r.linesPerInch = 8; }), "lpt1:", 132, 88, 8, 6, false},
      {"6 lpi as it stands", with([](auto& r) { r.linesPerInch = 6; }), "lpt1:", 132, 66, 6, 8,
       false},
      // A length given with the spacing is the length, not scaled.
      {"8 lpi, length 50", with([](auto& r) { r.linesPerInch = 8, r.length = 50; }), "lpt1:", 132,
       50, 8, 6, true},
      // Off: the letter length at the spacing in force, no form feeds.
      {"off at 8 lpi", with([](auto& r) { r.linesPerInch = 8, r.length = 0; }), "lpt1:", 132, 88, 8,
       6, false},
  };
  for (const Case& c : cases) {
    Settings s = applied(c.requests);
    EXPECT_EQ(s.state.printerDevice, c.printer) << c.what;
    EXPECT_EQ(s.page.layoutWidth, c.width) << c.what;
    EXPECT_EQ(s.state.pageLength, c.length) << c.what;
    EXPECT_EQ(s.state.linesPerInch, c.lpi) << c.what;
    EXPECT_EQ(s.state.otherLinesPerInch, c.otherLpi) << c.what;
    EXPECT_EQ(!s.page.formFeedText.empty(), c.formFeeds) << c.what;
    EXPECT_FALSE(s.state.settingsChanged) << c.what;
  }
}

}  // namespace
}  // namespace qx::setup
