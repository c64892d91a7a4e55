#pragma once

#include <chrono>

#include "platform/headless/script_keyboard.h"

namespace qx::platform::headless {

// Keys from a file descriptor that is not driven as a terminal (a pipe, a file, or a
// terminal left in line mode), byte by byte as RawKeyDecoder reads them. A regular file is
// read whole at the first look, so a run from a file does not depend on timing.
class StreamKeyFeed : public KeyFeed {
 public:
  explicit StreamKeyFeed(int fd);
  Result fill(std::deque<ScriptStep>& steps, bool block) override;

 private:
  Result readSome(std::deque<ScriptStep>& steps);

  int fd_;
  bool regular_ = false;
  bool ended_ = false;
  RawKeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastLook_{};
};

}  // namespace qx::platform::headless
