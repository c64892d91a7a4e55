#pragma once

#include <bitset>
#include <chrono>

#include "platform/memory_figures.h"
#include "platform/screen/console.h"
#include "platform/screen/screen_log.h"

namespace qx::platform::terminal {

// Draws the visible page on the terminal taken over by a TerminalSession: code-page-437
// glyphs as Unicode, PC colours, at most about 30 redraws a second unless forced.
class TerminalDisplay : public Display {
 public:
  TerminalDisplay(MemorySampler& memory, ScreenLog* log, bool colours);
  void show(const Console& console) override;
  void bell() override;
  bool rateLimitAllows() override;
  void memoryFigures(double& text, double& memory, double& stack) override;

 private:
  // The ncurses colour pair and attributes for a PC attribute byte.
  short pairFor(unsigned attr);
  unsigned long attributesFor(unsigned attr) const;

  MemorySampler& memory_;
  ScreenLog* log_;
  bool colours_;
  bool brightColours_ = false;  // 16 colours: bright foregrounds without bold
  std::bitset<256> pairReady_;
  std::chrono::steady_clock::time_point lastShow_{};
};

}  // namespace qx::platform::terminal
