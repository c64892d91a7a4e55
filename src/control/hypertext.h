#pragma once

#include <string>

#include "output/output_state.h"
#include "xref/cross_reference.h"

namespace qx::session {
struct Session;
}

// --html DIR: the hypertext cross-reference of a completed run.
namespace qx::control {

// Before the pass, so that a folder that would be refused at the end stops the run at once:
// an existing DIR that no earlier run wrote is error 58 on the error screen.
void checkHypertextFolder(session::Session& session, const std::string& dir);

// Writes the pages of the run into DIR (whole, or not at all), the sources read again through
// the DOS layer as the pass read them.
void writeHypertext(session::Session& session, const xref::CrossReference& x,
                    const output::OutputState& output, const std::string& dir);

}  // namespace qx::control
