#include "platform/clocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string_view>

#include "platform/host_services.h"
#include "platform/keys/keyboard.h"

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

// Each "9" of the shape is a digit, every other character stands for itself.
bool hasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(MakeClock, RealClockGivesDosShapes) {
  auto clock = makeClock(HostOptions{});
  EXPECT_TRUE(hasShape(clock->date(), "99-99-9999")) << clock->date();
  EXPECT_TRUE(hasShape(clock->time(), "99:99:99")) << clock->time();
  EXPECT_FALSE(hasShape("1-02-2026", "99-99-9999"));
  EXPECT_FALSE(hasShape("01/02/2026", "99-99-9999"));
}

// Control-C during a wait ends it at once, not when the seconds are over.
TEST(RealClock, WaitEndsAtOnceOnBreakAndNotAtAllUnattended) {
  RealClock breaking([] { return true; });
  EXPECT_THROW(breaking.sleepSeconds(30), BreakPressed);
  // Unattended: returns at once, without a look that would throw.
  RealClock unattended([] { return true; }, false);
  EXPECT_NO_THROW(unattended.sleepSeconds(30));
}

}  // namespace
}  // namespace qx::platform
