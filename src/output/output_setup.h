#pragma once

namespace qx {
struct RunContext;
}

namespace qx::output {

// Finds the setup file beside the program and runs the printer setup.
void prepareOutput(RunContext& ctx);

}  // namespace qx::output
