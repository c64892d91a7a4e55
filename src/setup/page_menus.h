#pragma once

#include <cstdint>
#include <string>

#include "output/output_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

// The paper-width sub-menu: a width of 1..256 characters.
std::int16_t choosePageWidth(session::Session& session, std::string printerDevice,
                             bool monochromeDisplay);

// The paper-length sub-menu: a length of at least 1 line. Drawing it turns page format
// control on (page.formFeedText); its "Disable Page Format Control" item turns it off.
std::int16_t choosePageLength(session::Session& session, output::PageSettings& page,
                              std::string printerDevice, bool monochromeDisplay,
                              std::int16_t linesPerInch);

}  // namespace qx::setup
