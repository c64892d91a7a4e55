#include "control/error_handling.h"

#include "control/run_context.h"

namespace qx::control {

ArmedHandler::ArmedHandler(RunContext& ctx, ErrorHandler handler) : ctx_(ctx) {
  ctx_.errors.handlers.push_back(std::move(handler));
}

ArmedHandler::~ArmedHandler() { ctx_.errors.handlers.pop_back(); }

void handleError(RunContext& ctx, const platform::DosError& error) {
  if (ctx.errors.handlers.empty()) throw error;
  // Copy: the handler may arm or disarm others while it runs.
  ErrorHandler handler = ctx.errors.handlers.back();
  handler(ctx, error);
}

void raise(RunContext& ctx, int number) {
  for (;;) handleError(ctx, platform::DosError(number));
}

}  // namespace qx::control
