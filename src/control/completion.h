#pragma once

namespace qx {
struct RunContext;
}

namespace qx::control {

// The end of a completed run: every file closed, the closing question, the starting drive
// made current again, the bell and "Program Is DONE"; throws ProgramExit{0}.
[[noreturn]] void completeRun(RunContext& ctx);

}  // namespace qx::control
