#include "platform/terminal/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace qx::platform::terminal {

namespace {

// A signal handler can reach nothing but globals; these are the only ones of the program.
volatile std::sig_atomic_t gInterrupted = 0;
volatile std::sig_atomic_t gEndingSignal = 0;
volatile std::sig_atomic_t gRestoreArmed = 0;
int gFd = -1;
termios gSaved{};
char gRestore[512];
std::size_t gRestoreLength = 0;
// Printer commands' process groups, 0 where free.
constexpr int kGroupSlots = 8;
volatile std::sig_atomic_t gGroups[kGroupSlots] = {};

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// How long a run that does not look for the break (blocked on a pipe, say) may take to end.
constexpr unsigned kEndingGraceSeconds = 2;

void onInterrupt(int) {
  gInterrupted = 1;
}

// Only async-signal-safe calls from here on.
void restoreNow() {
  if (!gRestoreArmed) return;
  gRestoreArmed = 0;
  ssize_t ignored = ::write(gFd, gRestore, gRestoreLength);
  (void)ignored;
  ::tcsetattr(gFd, TCSAFLUSH, &gSaved);
}

void endNow(int sig) {
  restoreNow();
  for (auto& group : gGroups)
    if (group > 0) ::kill(-static_cast<pid_t>(group), SIGKILL);
  ::_exit(128 + sig);
}

// The run ends at the keyboards' next look, as for Control-C, so that its files are closed
// and nothing buffered is lost; a second signal, or the grace time, ends it at once.
void onEnding(int sig) {
  if (gEndingSignal != 0) endNow(gEndingSignal);
  gEndingSignal = sig;
  ::alarm(kEndingGraceSeconds);
}

// SIGALRM is both the grace timer and, sent from outside, one more ending signal.
void onAlarm(int sig) {
  if (gEndingSignal == 0) return onEnding(sig);
  endNow(gEndingSignal);
}

void onCrash(int sig) {
  restoreNow();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void watchInterrupt() {
  install(SIGINT, onInterrupt, 0);  // no SA_RESTART: a blocked read returns and looks
  install(SIGALRM, onAlarm, 0);
  for (int sig : kEndingSignals) install(sig, onEnding, 0);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void adoptProcessGroup(pid_t group) {
  for (auto& slot : gGroups)
    if (slot == 0) {
      slot = group;
      return;
    }
}

void releaseProcessGroup(pid_t group) {
  for (auto& slot : gGroups)
    if (slot == group) slot = 0;
}

SignalWatch signalWatch() {
  return {&interruptRequested, &adoptProcessGroup, &releaseProcessGroup};
}

bool interruptRequested() {
  return gInterrupted != 0 || gEndingSignal != 0;
}

int endingSignal() {
  return gEndingSignal;
}

void restoreOnSignals(int fd, const termios& saved, const std::string& restore) {
  gFd = fd;
  gSaved = saved;
  gRestoreLength = std::min(restore.size(), sizeof gRestore);
  std::memcpy(gRestore, restore.data(), gRestoreLength);
  gRestoreArmed = 1;
  for (int sig : kCrashSignals) install(sig, onCrash, SA_RESETHAND);
}

void stopRestoringOnSignals() {
  gRestoreArmed = 0;
  for (int sig : kCrashSignals) ::signal(sig, SIG_DFL);
}

}  // namespace qx::platform::terminal
