#pragma once

#include <string>

namespace qx::control {

struct ControlState {
  std::string titleText;
  std::string versionText;
  std::string versionDate;
  std::string startDrive;  // drive and directory current when pass 1 began
  bool monochromeDisplay = false;
  bool pauseKeysArmed = false;
  bool pauseMenuOpen = false;  // the traps are not taken again while the menu waits
};

}  // namespace qx::control
