#pragma once

#include <string>

namespace qx {
struct RunContext;
}

namespace qx::filesel {

// The interactive file finder: the chosen file's full path in capitals, or "".
std::string runFileFinder(RunContext& ctx);

}  // namespace qx::filesel
