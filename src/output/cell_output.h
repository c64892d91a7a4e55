#pragma once

#include <string>
#include <string_view>

#include "output/cell_action.h"

namespace qx {
struct RunContext;
}

namespace qx::output {

// The advanceLines count that forces a page eject.
inline constexpr int kForcedEject = 256;

// The single entry of the output engine for every caller.
void cellOutput(RunContext& ctx, std::string_view text, CellAction action);
// Counts n more lines; returns the lines remaining on the page (256 forces an eject).
int advanceLines(RunContext& ctx, int n);
// One line and CR LF straight to the output channel, under the armed error handlers.
void writeChannelLine(RunContext& ctx, std::string_view line);

}  // namespace qx::output
