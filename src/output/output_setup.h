#pragma once

#include <string>

namespace qx {
struct RunContext;
}

namespace qx::output {

// Finds the setup file beside the program and runs the printer setup.
void prepareOutput(RunContext& ctx);
// The setup file in the program's own folder ("\$tovim.qk$" alone when the path is empty).
std::string setupFilePathFor(const std::string& programPath);

}  // namespace qx::output
