/*
 * Keeps a stack of armed handlers on the session and gives each error to the innermost; returning
 * means retry, throwing ends the operation.
 */
#include "session/errors.h"

#include "session/session.h"

namespace qx::session {

ArmedHandler::ArmedHandler(Session& session, ErrorHandler handler) : session_(session) {
  session_.errors.handlers.push_back(std::move(handler));
}

// Drops whichever handler is last, so guards must end in reverse order of arming.
ArmedHandler::~ArmedHandler() { session_.errors.handlers.pop_back(); }

void handleError(Session& session, const platform::DosError& error) {
  if (session.errors.handlers.empty()) throw error;
  // Copy: the handler may arm or disarm others while it runs.
  ErrorHandler handler = session.errors.handlers.back();
  handler(session, error);
}

void raise(Session& session, int number) {
  // There is no operation to retry, so a handler that returns gets the error again until one
  // throws.
  for (;;) handleError(session, platform::DosError(number));
}

int errorScreenOutcome(Session& session, const platform::DosError& error) {
  if (!session.errors.screen) throw error;
  return session.errors.screen(session, error);
}

}  // namespace qx::session
