#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"

namespace qx::session {

struct Session;

// The process ends with this status (0 done, 1 stopped, 2 file blank, 3 pause-menu stop).
struct ProgramExit {
  int status;
};

// "r" in the pause menu: the run is abandoned and the program starts afresh.
struct RestartRequested {};

// An armed error handler. It returns to have the failed operation performed again from its
// beginning; to resume elsewhere or to stop, it throws (ProgramExit, or a caller's own type).
using ErrorHandler = std::function<void(Session&, const platform::DosError&)>;

// The answers of the error screen.
inline constexpr int kOutcomeQuit = 0;
inline constexpr int kOutcomeFatal = 1;
inline constexpr int kOutcomeRetry = 2;
inline constexpr int kOutcomeReenter = 3;

// Draws the error screen for the error, asks "<CR> OR <Q>", gives the outcome.
using ErrorScreen = std::function<int(Session&, const platform::DosError&)>;

struct ErrorState {
  std::vector<ErrorHandler> handlers;  // innermost last
  // The main sequence's error screen, installed before the banner: the file finder and the
  // printer recovery show it from below the main sequence.
  ErrorScreen screen;
};

// Arms a handler for the lifetime of the guard.
class ArmedHandler {
 public:
  ArmedHandler(Session& session, ErrorHandler handler);
  ~ArmedHandler();
  ArmedHandler(const ArmedHandler&) = delete;
  ArmedHandler& operator=(const ArmedHandler&) = delete;

 private:
  Session& session_;
};

// Hands the error to the innermost armed handler; with none armed it propagates.
void handleError(Session& session, const platform::DosError& error);

// Performs a host operation under the armed handlers: a handler that asks for a retry
// performs it again from its beginning, as often as it asks.
template <class Op>
decltype(auto) attempt(Session& session, Op&& op) {
  for (;;) {
    try {
      return op();
    } catch (const platform::DosError& e) {
      handleError(session, e);
    }
  }
}

// Raises a numbered error of the program itself (9, 5, ...) under the armed handlers.
[[noreturn]] void raise(Session& session, int number);

// The installed error screen; with none installed the error propagates.
int errorScreenOutcome(Session& session, const platform::DosError& error);

}  // namespace qx::session
