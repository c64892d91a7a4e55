#pragma once

#include <string>
#include <string_view>

#include "platform/keys/keyboard.h"

namespace qx {
struct RunContext;
}

namespace qx::control {

void armPauseKeys(RunContext& ctx);
// Between program steps: opens the pause menu when Scroll Lock or Escape was pressed.
void pollPauseKeys(RunContext& ctx);
void pauseMenu(RunContext& ctx);

// The keyboard reads of the program's questions. Scroll Lock and Escape never reach a
// question: at a one-key read the pause menu opens at once, and after "c" the question's
// screen stands again as it was and the key is read anew; in a typed line the menu opens
// once the line is entered, and after "c" the answer stands.
platform::Key promptKey(RunContext& ctx);
std::string promptAnswer(RunContext& ctx, std::string_view prompt);

}  // namespace qx::control
