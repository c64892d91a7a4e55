/*
 * Prints a page header outside the engine's own output: wraps the session and output channel in a
 * port and hands the arguments to the engine for it.
 */
#include "output/page_header.h"

#include "output/channel_port.h"

namespace qx::output {

void printPageHeader(session::Session& session, OutputState& output, std::string_view title,
                     std::string_view fileName, int ruleCode, int width, int extraRule) {
  ChannelPort port(session, output.channel);
  engineFor(output, port).printPageHeader(title, fileName, ruleCode, width, extraRule);
}

}  // namespace qx::output
