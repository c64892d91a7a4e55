#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/keys/keyboard.h"

namespace qx::session {

struct Session;

struct PauseState {
  bool keysArmed = false;
  bool menuOpen = false;  // the traps are not taken again while the menu waits
  // The main sequence's pause menu, installed before the banner.
  std::function<void(Session&)> menu;
};

void armPauseKeys(Session& session);
// Between program steps: opens the pause menu when Scroll Lock or Escape was pressed.
void pollPauseKeys(Session& session);

// The keyboard reads of the program's questions. Scroll Lock and Escape never reach a
// question: at a one-key read the pause menu opens at once, and after "c" the question's
// screen stands again as it was and the key is read anew; in a typed line the menu opens
// once the line is entered, and after "c" the answer stands.
platform::Key promptKey(Session& session);
// An unattended run answers the program's questions itself once no scripted key is left.
bool answeredByBatch(const Session& session);
// A Y/N question: the batch's answer when it answers (the prompt written as a typed answer
// would stand), else the typed one.
std::string batchAnswer(Session& session, std::string_view prompt, bool yes);
std::string promptAnswer(Session& session, std::string_view prompt);

}  // namespace qx::session
