#pragma once

#include <string>

#include "output/output_state.h"
#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

// The setup file in the program's own folder ("\$tovim.qk$" alone when the path is empty).
std::string setupFilePathFor(const std::string& programPath);

// Loads the settings, shows the setup screen, opens the printer as the output channel,
// saves the settings when changed, shows the top-of-form notice, sets printableLines; leaves
// the working screen cleared.
void runPrinterSetup(session::Session& session, SetupState& settings, output::OutputState& output,
                     const std::string& setupFilePath);

}  // namespace qx::setup
