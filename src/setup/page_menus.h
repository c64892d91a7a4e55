#pragma once

#include <cstdint>
#include <string>

namespace qx {
struct RunContext;
}

namespace qx::setup {

// The paper-width sub-menu: a width of 1..256 characters.
std::int16_t choosePageWidth(RunContext& ctx, std::string printerDevice, bool monochromeDisplay);

// The paper-length sub-menu: a length of at least 1 line. Drawing it turns page format
// control on (formFeedText); its "Disable Page Format Control" item turns it off.
std::int16_t choosePageLength(RunContext& ctx, std::string printerDevice, bool monochromeDisplay,
                              std::int16_t linesPerInch);

}  // namespace qx::setup
