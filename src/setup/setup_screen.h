#pragma once

#include <string>

namespace qx {
struct RunContext;
}

namespace qx::setup {

// Missing or zero settings (as a missing setup file leaves them) become the defaults.
void applyDefaults(RunContext& ctx);
// Key "4": the page length at the other line spacing, and the two spacings exchanged.
void switchLinesPerInch(RunContext& ctx);

// The "Program Setup Screen": load, review and change the settings, open the printer as
// the output channel, save the settings when they changed.
void setupScreen(RunContext& ctx, const std::string& setupFilePath);

}  // namespace qx::setup
