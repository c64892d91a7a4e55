#pragma once

namespace qx {
struct RunContext;
}

namespace qx::setup {

// mode 0: clear the row, cursor at its column 1 (a row outside 1..23 becomes 22);
// mode 1: wait at the row until Enter; any other mode: "improper function", the run ends.
void promptLine(RunContext& ctx, int& row, int mode);
inline void promptLine(RunContext& ctx, int&& row, int mode) { promptLine(ctx, row, mode); }
void flushKeyboard(RunContext& ctx);

}  // namespace qx::setup
