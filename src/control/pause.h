#pragma once

namespace qx {
struct RunContext;
}

namespace qx::control {

void armPauseKeys(RunContext& ctx);
// Between program steps: opens the pause menu when Scroll Lock or Escape was pressed.
void pollPauseKeys(RunContext& ctx);
void pauseMenu(RunContext& ctx);

}  // namespace qx::control
