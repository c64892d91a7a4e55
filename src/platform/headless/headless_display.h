#pragma once

#include "platform/memory_figures.h"
#include "platform/screen/console.h"
#include "platform/screen/screen_log.h"

namespace qx::platform::headless {

// No terminal: the pages live in the console only; a bell is noted in the screen log.
class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay(MemorySampler& memory, ScreenLog* log) : memory_(memory), log_(log) {}
  void show(const Console&) override {}
  void bell() override {
    if (log_) log_->picture("bell");
  }
  void memoryFigures(double& text, double& memory, double& stack) override {
    MemoryFigures f = memory_.sample();
    text = f.text;
    memory = f.memory;
    stack = f.stack;
  }

 private:
  MemorySampler& memory_;
  ScreenLog* log_;
};

}  // namespace qx::platform::headless
