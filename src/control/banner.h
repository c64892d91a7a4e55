#pragma once

#include <string_view>

namespace qx {
struct RunContext;
}

namespace qx::control {

// The opening screen: title, version and key help for 4 seconds; leaves page 0 cleared.
void showBanner(RunContext& ctx, std::string_view title, std::string_view versionDate,
                std::string_view version);
// Sets monochromeDisplay; on a monochrome adapter shows a warning for 6 seconds.
void checkDisplay(RunContext& ctx);

}  // namespace qx::control
