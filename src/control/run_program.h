#pragma once

namespace qx {
struct RunContext;
}

namespace qx::control {

// The main sequence; ends by throwing ProgramExit (or RestartRequested from the pause menu).
[[noreturn]] void runProgram(RunContext& ctx);
void askEraseWorkFile(RunContext& ctx);
// The end of a completed run: files closed, the closing question, the starting drive made
// current again, the bell and "Program Is DONE"; throws ProgramExit{0}.
[[noreturn]] void completeRun(RunContext& ctx);

}  // namespace qx::control
