#pragma once

#include <sys/types.h>

namespace qx::platform {

// What the process's signal handling offers code that may block or that starts children:
// whether the run is to end (Control-C, SIGTERM, SIGHUP, SIGALRM), and a register of child
// process groups that are killed with the run when it has to end at once. Empty in tests.
struct SignalWatch {
  bool (*endRequested)() = nullptr;
  void (*adoptGroup)(pid_t group) = nullptr;
  void (*releaseGroup)(pid_t group) = nullptr;

  bool ending() const { return endRequested && endRequested(); }
  void adopt(pid_t group) const {
    if (adoptGroup) adoptGroup(group);
  }
  void release(pid_t group) const {
    if (releaseGroup) releaseGroup(group);
  }
};

}  // namespace qx::platform
