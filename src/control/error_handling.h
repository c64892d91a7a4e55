#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"

namespace qx {
struct RunContext;
}

namespace qx::control {

// The process ends with this status (0 done, 1 stopped, 2 file blank, 3 pause-menu stop).
struct ProgramExit {
  int status;
};

// "r" in the pause menu: the run is abandoned and the program starts afresh.
struct RestartRequested {};

// An armed error handler. It returns to have the failed operation performed again from its
// beginning; to resume elsewhere or to stop, it throws (ProgramExit, or a caller's own type).
using ErrorHandler = std::function<void(RunContext&, const platform::DosError&)>;

struct ErrorState {
  std::vector<ErrorHandler> handlers;  // innermost last
};

// Arms a handler for the lifetime of the guard.
class ArmedHandler {
 public:
  ArmedHandler(RunContext& ctx, ErrorHandler handler);
  ~ArmedHandler();
  ArmedHandler(const ArmedHandler&) = delete;
  ArmedHandler& operator=(const ArmedHandler&) = delete;

 private:
  RunContext& ctx_;
};

// Hands the error to the innermost armed handler; with none armed it propagates.
void handleError(RunContext& ctx, const platform::DosError& error);

// Performs a host operation under the armed handlers: a handler that asks for a retry
// performs it again from its beginning, as often as it asks.
template <class Op>
decltype(auto) attempt(RunContext& ctx, Op&& op) {
  for (;;) {
    try {
      return op();
    } catch (const platform::DosError& e) {
      handleError(ctx, e);
    }
  }
}

// Raises a numbered error of the program itself (9, 5, ...) under the armed handlers.
[[noreturn]] void raise(RunContext& ctx, int number);

}  // namespace qx::control
