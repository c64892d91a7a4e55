#pragma once

namespace qx {
struct RunContext;
}

namespace qx::control {

// The main sequence; ends by throwing ProgramExit (or RestartRequested from the pause menu).
[[noreturn]] void runProgram(RunContext& ctx);
void askEraseWorkFile(RunContext& ctx);  // defined with the completion steps (completion.cpp)

}  // namespace qx::control
