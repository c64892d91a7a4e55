#pragma once

#include <termios.h>

#include <string>

#include "platform/signal_watch.h"

namespace qx::platform::terminal {

// Control-C arrives as SIGINT (the terminal is in cbreak mode, or someone sent it): it is
// only noted here; the keyboards turn it into Control-Break at their next look. SIGTERM,
// SIGHUP and SIGALRM are noted the same way, and `endingSignal` tells which one came, so the
// run ends with 128 + that signal after closing its files; a second one, or a run that has
// not looked within two seconds, exits at once (the terminal restored, see below, and the
// adopted process groups killed). None of them restarts an interrupted call, so a blocked
// write or wait returns and looks. SIGPIPE and SIGXFSZ are ignored: a reader gone away and a
// file-size limit are failed writes (EPIPE, EFBIG), never the end of the process.
void watchInterrupt();
bool interruptRequested();
int endingSignal();  // 0 when none came
// The process groups of printer commands: killed if the run has to end at once.
void adoptProcessGroup(pid_t group);
void releaseProcessGroup(pid_t group);
// The above, for the host layer.
SignalWatch signalWatch();

// While the terminal is taken over: on an immediate exit for SIGTERM or SIGHUP write
// `restore` to `fd` and put back the `saved` terminal modes; on a crash restore the same way
// and die of the signal.
void restoreOnSignals(int fd, const termios& saved, const std::string& restore);
void stopRestoringOnSignals();

}  // namespace qx::platform::terminal
