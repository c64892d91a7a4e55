#pragma once

#include <termios.h>

#include <string>

namespace qx::platform::terminal {

// Control-C arrives as SIGINT (the terminal is in cbreak mode, or someone sent it): it is
// only noted here; the keyboards turn it into Control-Break at their next look. SIGTERM and
// SIGHUP are noted the same way, and `endingSignal` tells which one came, so the run ends
// with 128 + that signal after closing its files; a second one, or a run that has not looked
// within two seconds, exits at once (the terminal restored, see below).
void watchInterrupt();
bool interruptRequested();
int endingSignal();  // 0 when none came

// While the terminal is taken over: on an immediate exit for SIGTERM or SIGHUP write
// `restore` to `fd` and put back the `saved` terminal modes; on a crash restore the same way
// and die of the signal.
void restoreOnSignals(int fd, const termios& saved, const std::string& restore);
void stopRestoringOnSignals();

}  // namespace qx::platform::terminal
