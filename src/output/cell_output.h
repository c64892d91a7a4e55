#pragma once

#include <string>
#include <string_view>

#include "output/cell_action.h"
#include "output/output_state.h"

namespace qx::session {
struct Session;
}

namespace qx::output {

// The advanceLines count that forces a page eject.
inline constexpr int kForcedEject = 256;

// The single entry of the output engine for every caller.
void cellOutput(session::Session& session, OutputState& output, std::string_view text,
                CellAction action);
// Counts n more lines; returns the lines remaining on the page (256 forces an eject).
int advanceLines(session::Session& session, OutputState& output, int n);
// One line and CR LF straight to the output channel, under the armed error handlers.
void writeChannelLine(session::Session& session, OutputState& output, std::string_view line);

}  // namespace qx::output
