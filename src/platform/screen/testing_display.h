#pragma once

#include "platform/screen/console.h"

namespace qx::platform::testing {

// A display that only counts what it is asked to do; fixed memory figures.
class FakeDisplay : public Display {
 public:
  void show(const Console&) override { ++shows; }
  void bell() override { ++bells; }
  bool rateLimitAllows() override { return allowRedraw; }
  void memoryFigures(double& text, double& memory, double& stack) override {
    ++figureReads;
    text = figures[0];
    memory = figures[1];
    stack = figures[2];
  }

  int shows = 0;
  int bells = 0;
  int figureReads = 0;
  bool allowRedraw = true;
  double figures[3] = {60864, 385024, 15360};
};

}  // namespace qx::platform::testing
