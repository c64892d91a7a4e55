#pragma once

#include <string>
#include <string_view>

namespace qx::control {

// The name after "/n=" in the command tail, or "".
std::string scanCommandLine(std::string_view tail);

}  // namespace qx::control
