#pragma once

#include <string>
#include <string_view>

namespace qx {
struct RunContext;
}

namespace qx::scan {

void runFirstPass(RunContext& ctx);
// The name after "/n=" in the command tail, or "".
std::string scanCommandLine(std::string_view tail);

}  // namespace qx::scan
