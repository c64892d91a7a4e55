#include "output/cell_output.h"

#include "control/run_context.h"
#include "output/context_port.h"

namespace qx::output {

void cellOutput(RunContext& ctx, std::string_view text, CellAction action) {
  ContextPort port(ctx);
  engineFor(ctx, port).cellOutput(text, action);
}

int advanceLines(RunContext& ctx, int n) {
  ContextPort port(ctx);
  return engineFor(ctx, port).advanceLines(n);
}

void writeChannelLine(RunContext& ctx, std::string_view line) {
  ContextPort(ctx).writeLine(line);
}

}  // namespace qx::output
