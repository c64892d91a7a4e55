#pragma once

#include <string>

#include "filesel/filesel_state.h"

namespace qx::session {
struct Session;
}

namespace qx::filesel {

// The interactive file finder: the chosen file's full path in capitals, or "".
std::string runFileFinder(session::Session& session, FileselState& state);

}  // namespace qx::filesel
