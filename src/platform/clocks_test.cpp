#include "platform/clocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <stdexcept>

#include "platform/host_services.h"

namespace qx::platform {
namespace {

TEST(ParseClockText, AcceptsOnlyRealMomentsInTheFixedShape) {
  auto m = parseClockText("2024-02-29 23:59:58");
  ASSERT_TRUE(m);
  EXPECT_EQ(dosDate(*m), "02-29-2024");
  EXPECT_EQ(dosTime(*m), "23:59:58");
  for (const char* bad : {"", "2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-04-31 00:00:00",
                          "2024-01-01 24:00:00", "2024-01-01 00:60:00", "2024-01-01T00:00:00",
                          "2024-1-01 00:00:00", "2024-01-01 00:00:00 "})
    EXPECT_FALSE(parseClockText(bad)) << bad;
}

TEST(MakeClock, FrozenClockNeverMovesAndNeverWaits) {
  HostOptions o;
  o.clock = "2026-01-02 03:04:05";
  auto clock = makeClock(o);
  ASSERT_NE(dynamic_cast<FrozenClock*>(clock.get()), nullptr);
  // A wait that really waited would outlast the test's time limit by decades.
  clock->sleepSeconds(std::numeric_limits<int>::max());
  EXPECT_EQ(clock->date(), "01-02-2026");
  EXPECT_EQ(clock->time(), "03:04:05");

  o.clock = "tomorrow";
  EXPECT_THROW(makeClock(o), std::invalid_argument);
}

TEST(MakeClock, RealClockGivesDosShapes) {
  auto clock = makeClock(HostOptions{});
  EXPECT_TRUE(std::regex_match(clock->date(), std::regex(R"(\d\d-\d\d-\d{4})")));
  EXPECT_TRUE(std::regex_match(clock->time(), std::regex(R"(\d\d:\d\d:\d\d)")));
}

}  // namespace
}  // namespace qx::platform
