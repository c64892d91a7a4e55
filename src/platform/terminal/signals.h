#pragma once

#include <termios.h>

#include <string>

namespace qx::platform::terminal {

// Control-C arrives as SIGINT (the terminal is in cbreak mode, or someone sent it): it is
// only noted here; the keyboards turn it into Control-Break at their next look.
void watchInterrupt();
bool interruptRequested();

// While the terminal is taken over: on SIGTERM or SIGHUP write `restore` to `fd`, put back
// the `saved` terminal modes and exit with 128 + the signal; on a crash restore the same way
// and die of the signal.
void restoreOnSignals(int fd, const termios& saved, const std::string& restore);
void stopRestoringOnSignals();

}  // namespace qx::platform::terminal
