#pragma once

#include <string>

namespace qx {
struct RunContext;
}

namespace qx::filesel {

class FinderIo;

// The interactive file finder: the chosen file's full path in capitals, or "".
std::string runFileFinder(RunContext& ctx);

// The same, speaking to the console, keyboard and error screen through `io`.
std::string runFileFinder(RunContext& ctx, FinderIo& io);

}  // namespace qx::filesel
