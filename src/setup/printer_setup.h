#pragma once

#include <string>

namespace qx {
struct RunContext;
}

namespace qx::setup {

// Loads the settings, shows the setup screen, opens the printer as the output channel,
// saves the settings when changed, shows the top-of-form notice, sets printableLines.
void runPrinterSetup(RunContext& ctx, const std::string& setupFilePath);

}  // namespace qx::setup
