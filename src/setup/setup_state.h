#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/dos.h"

namespace qx::setup {

struct SetupState {
  std::string printerDevice;
  std::int16_t layoutWidth = 0;
  std::int16_t pageLength = 0;
  std::int16_t linesPerInch = 0;
  std::int16_t otherLinesPerInch = 0;
  std::string formFeedText;  // "\f" while page format control is on
  bool settingsChanged = false;
  std::int16_t printableLines = 0;
  std::unique_ptr<platform::OutputFile> outputChannel;
};

}  // namespace qx::setup
