#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qx::platform {

struct Moment {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// 'YYYY-MM-DD HH:MM:SS' with a real calendar date; nullopt otherwise.
std::optional<Moment> parseClockText(std::string_view text);

std::string dosDate(const Moment& m);  // mm-dd-yyyy
std::string dosTime(const Moment& m);  // hh:mm:ss

// Every read gives the same moment; waits return at once.
class FrozenClock : public Clock {
 public:
  explicit FrozenClock(const Moment& m) : moment_(m) {}
  std::string date() override { return dosDate(moment_); }
  std::string time() override { return dosTime(moment_); }
  void sleepSeconds(int) override {}

 private:
  Moment moment_;
};

// Local time of this machine. Waits really wait, but end at once with Control-Break when
// `breakCheck` says so; an unattended run's (`waits` false) return at once.
class RealClock : public Clock {
 public:
  using BreakCheck = bool (*)();
  explicit RealClock(BreakCheck breakCheck = nullptr, bool waits = true)
      : breakCheck_(breakCheck), waits_(waits) {}
  std::string date() override;
  std::string time() override;
  void sleepSeconds(int seconds) override;

 private:
  BreakCheck breakCheck_;
  bool waits_;
};

}  // namespace qx::platform
