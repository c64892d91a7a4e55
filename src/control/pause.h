#pragma once

#include <functional>

namespace qx::session {
struct Session;
}

namespace qx::control {

// The pause menu: "c" gives the working screen back, "s" stops the program (status 3), "r"
// has the run's files closed (`closeRunFiles`) and starts the program afresh.
void pauseMenu(session::Session& session, const std::function<void()>& closeRunFiles);

}  // namespace qx::control
