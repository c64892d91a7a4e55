#pragma once

#include <functional>

namespace qx::session {
struct Session;
}

namespace qx::control {

// The main sequence of one start on a fresh session; ends by throwing ProgramExit (or
// RestartRequested from the pause menu). The run's files are closed on every way out.
[[noreturn]] void runProgram(session::Session& session);

// Installs the main sequence's pause menu and error screen in the session, as a run does
// before its banner; the menu's restart has `closeRunFiles` close the run's files.
void installScreens(session::Session& session, std::function<void()> closeRunFiles);

}  // namespace qx::control
