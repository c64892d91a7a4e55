#pragma once

#include <cstdint>
#include <string>

namespace qx::setup {

// The settings the setup loads, shows and saves. The page width and page format control are
// the output's page settings, which the setup writes.
struct SetupState {
  std::string printerDevice;
  std::int16_t pageLength = 0;
  std::int16_t linesPerInch = 0;
  std::int16_t otherLinesPerInch = 0;
  bool settingsChanged = false;
};

}  // namespace qx::setup
