#pragma once

#include <string>

#include "platform/dos/dos_error.h"

namespace qx {
struct RunContext;
}

namespace qx::setup {

// Thrown by printerOpenHandler when the user wants to choose the printer again: the setup
// menu loop takes it and draws the menu anew.
struct ReselectPrinter {};

// "SET PAPER TO TOP OF FORM", waits for Enter; the report's line count starts at 0.
void topOfFormNotice(RunContext& ctx, std::string printerDevice, bool monochromeDisplay);

// The recovery while the printer is opened and first written to: the error screen, then
// reselect (throws ReselectPrinter) or retry (returns); a quit or fatal error ends the run.
void printerOpenHandler(RunContext& ctx, const platform::DosError& error);

}  // namespace qx::setup
