#pragma once

#include <string_view>

namespace qx::output {

class OutputPort;

// Characters a row may be cut after without splitting a word.
inline constexpr std::string_view kWrapDelimiters = ":;,. +-><\"";

// Writes a row longer than `width` as pieces marked with "|" in the last column. Each piece
// takes width - 16 characters and then up to 14 more to finish the word it ends in. Returns
// one more than the number of lines written.
int wrapRow(std::string_view text, int width, OutputPort& port);

}  // namespace qx::output
