#pragma once

#include "output/engine.h"

namespace qx {
struct RunContext;
}

namespace qx::output {

// The engine's port onto a run: lines go to the output channel under the armed error
// handlers, the clock gives date and time, the scan state names the file being read.
class ContextPort final : public OutputPort {
 public:
  explicit ContextPort(RunContext& ctx) : ctx_(ctx) {}
  void writeLine(std::string_view bytes) override;
  std::string date() override;
  std::string time() override;
  std::string sourceName() override;
  void enterCellOutput() override;

 private:
  RunContext& ctx_;
};

// An engine over the run's output state and page settings, speaking through `port`.
Engine engineFor(RunContext& ctx, ContextPort& port);

}  // namespace qx::output
