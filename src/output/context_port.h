#pragma once

#include "control/run_context.h"
#include "output/engine.h"

namespace qx::output {

// The engine's port onto a run: lines go to the output channel under the armed error
// handlers, the clock gives date and time, the scan state names the file being read.
class ContextPort final : public OutputPort {
 public:
  explicit ContextPort(RunContext& ctx) : ctx_(ctx) {}
  void writeLine(std::string_view bytes) override;
  void writeLineInPlace(char* bytes, std::size_t size) override;
  std::string date() override;
  std::string time() override;
  std::string sourceName() override;
  void enterCellOutput() override;

 private:
  // A line with its CR LF, in one write under the armed error handlers.
  void writeEnded(std::string_view line);

  RunContext& ctx_;
};

// An engine over the run's output state and page settings, speaking through `port`.
inline Engine engineFor(RunContext& ctx, ContextPort& port) {
  return Engine(ctx.output, ctx.setup, port);
}

}  // namespace qx::output
