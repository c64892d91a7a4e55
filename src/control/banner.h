#pragma once

#include <string_view>

namespace qx::session {
struct Session;
}

namespace qx::control {

// The opening screen: title, version and key help for 4 seconds; leaves page 0 cleared.
void showBanner(session::Session& session, std::string_view title, std::string_view versionDate,
                std::string_view version);
// Sets the session's monochromeDisplay; on a monochrome adapter shows a warning for 6 seconds.
void checkDisplay(session::Session& session);

}  // namespace qx::control
