#pragma once

#include <array>
#include <string_view>

#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

struct PrinterChoice {
  std::string_view label;
  std::string_view device;
};

inline constexpr std::array<PrinterChoice, 3> printerTable = {{
    {"Line Printer     :  LPT1:  ", "lpt1:"},
    {"Line Printer     :  LPT2:  ", "lpt2:"},
    {"Line Printer     :  LPT3:  ", "lpt3:"},
}};

// The printer sub-menu: stores the confirmed device in printerDevice (it is opened later).
void choosePrinter(session::Session& session, SetupState& settings);

}  // namespace qx::setup
