#pragma once

#include <array>
#include <string>

namespace qx::filesel {

struct FileselState {
  std::array<std::string, 11> pathStack;
  int level = 0;
  std::string searchPath;
};

}  // namespace qx::filesel
