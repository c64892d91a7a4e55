/*
 * Wraps the output engine for callers: ports and engines are built anew per call, so the pending
 * row and line count carry over only in OutputState.
 */
#include "output/cell_output.h"

#include "output/channel_port.h"

namespace qx::output {

void cellOutput(session::Session& session, OutputState& output, std::string_view text,
                CellAction action) {
  // Named because the engine keeps a reference to it.
  ChannelPort port(session, output.channel);
  engineFor(output, port).cellOutput(text, action);
}

int advanceLines(session::Session& session, OutputState& output, int n) {
  ChannelPort port(session, output.channel);
  return engineFor(output, port).advanceLines(n);
}

// No engine takes part, so the line is not counted towards the page and a pending row stays
// pending.
void writeChannelLine(session::Session& session, OutputState& output, std::string_view line) {
  ChannelPort(session, output.channel).writeLine(line);
}

}  // namespace qx::output
