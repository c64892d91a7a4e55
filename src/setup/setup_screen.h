#pragma once

#include <string>

#include "output/output_state.h"
#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

// Missing or zero settings (as a missing setup file leaves them) become the defaults.
void applyDefaults(SetupState& settings, output::PageSettings& page);
// Key "4": the page length at the other line spacing, and the two spacings exchanged.
void switchLinesPerInch(session::Session& session, SetupState& settings);

// The "Program Setup Screen": load, review and change the settings, open the printer as
// the output channel, save the settings when they changed.
void setupScreen(session::Session& session, SetupState& settings, output::OutputState& output,
                 const std::string& setupFilePath);

}  // namespace qx::setup
