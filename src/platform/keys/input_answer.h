#pragma once

#include <string>
#include <string_view>

namespace qx::platform {

// What BASIC INPUT makes of a typed line for one string: leading blanks skipped; a quoted
// answer is the text inside the quotes; otherwise the text up to the first comma outside
// double quotes, without its trailing blanks.
std::string inputAnswer(std::string_view typed);

}  // namespace qx::platform
