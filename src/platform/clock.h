#pragma once

#include <string>

namespace qx::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string date() = 0;  // mm-dd-yyyy
  virtual std::string time() = 0;  // hh:mm:ss
  virtual void sleepSeconds(int seconds) = 0;  // returns at once with a frozen clock
};

}  // namespace qx::platform
