#pragma once

#include <string>

#include "output/output_state.h"
#include "platform/dos/dos_error.h"
#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

// Thrown by printerOpenHandler when the user wants to choose the printer again: the setup
// menu loop takes it and draws the menu anew.
struct ReselectPrinter {};

// "SET PAPER TO TOP OF FORM", waits for Enter; the report's line count starts at 0.
void topOfFormNotice(session::Session& session, output::OutputState& output,
                     std::string printerDevice, bool monochromeDisplay);

// The recovery while the printer is opened and first written to: the error screen, then
// reselect (throws ReselectPrinter) or retry (returns); a quit or fatal error ends the run.
void printerOpenHandler(session::Session& session, const SetupState& settings,
                        output::OutputState& output, const platform::DosError& error);

}  // namespace qx::setup
