#pragma once

#include <array>
#include <string>

#include "session/source_position.h"

namespace qx::filesel {

struct FileselState {
  // A directory path as deep as an $INCLUDE chain, and the file chosen below it.
  std::array<std::string, session::kMaxLevel + 1> pathStack;
  int level = 0;
  std::string searchPath;
};

}  // namespace qx::filesel
