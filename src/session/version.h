#pragma once

#include <string_view>

namespace qx::session {

// The program's name and version as the banner shows them and the setup file records them.
inline constexpr std::string_view kTitleText = "Quorvex Program";
inline constexpr std::string_view kVersionText = "2.16";
inline constexpr std::string_view kVersionDate = "23 SEPTEMBER 1992";

}  // namespace qx::session
