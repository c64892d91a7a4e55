/*
 * Lets code that holds a session and an output state print a page header without building an
 * engine.
 */
#pragma once

#include <string_view>

#include "output/output_state.h"

namespace qx::session {
struct Session;
}

namespace qx::output {

void printPageHeader(session::Session& session, OutputState& output, std::string_view title,
                     std::string_view fileName, int ruleCode, int width, int extraRule);

}  // namespace qx::output
